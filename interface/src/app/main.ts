// The interface's entry: runs once per page load.
import "../engine/webkit-fixes/install";
import { mount } from "svelte";
import "./window.css";
import App from "./App.svelte";
import { isDesktopShell } from "../shell/bridge";
import { installWindowBehaviour } from "./window-behaviour";

const inShell = isDesktopShell();
installWindowBehaviour({
  target: window,
  root: document.documentElement,
  inShell,
  coarsePointer: window.matchMedia("(any-pointer: coarse)").matches,
});

mount(App, { target: document.getElementById("app")! });
