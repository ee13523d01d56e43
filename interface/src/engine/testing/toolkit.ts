// The media toolkit as engine tests reach it inside the page.
export * from "../media-toolkit.ts";
