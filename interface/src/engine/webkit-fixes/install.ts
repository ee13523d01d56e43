// Imported first by the interface's entry: puts the WebKitGTK remedies in place at start-up.
import { installWebKitFixes } from "./start-up.ts";

installWebKitFixes();
