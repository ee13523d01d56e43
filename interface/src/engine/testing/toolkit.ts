// The media toolkit as engine tests reach it inside the page.
export * from "mediabunny";
