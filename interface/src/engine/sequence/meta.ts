// Bounds of image sequences beyond the settings' own (the rate and the count of stills).

/** Image sequences stop once their encoded frames pass 100 MiB in total. */
export const SEQUENCE_BYTE_LIMIT = 100 * 1024 * 1024;
