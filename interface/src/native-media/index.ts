export {
  createNativeMedia,
  invokeNativeMedia,
  loadNativeFacts,
  nativeFactsOf,
  nativeMedia,
  NO_NATIVE_MEDIA,
  SAMPLE_LIMIT,
  type NativeMediaClient,
} from "./client";
export { NATIVE_MEDIA_MESSAGES, NATIVE_MEDIA_UNAVAILABLE } from "./messages";
export type * from "./plugin-records";
export { validateNativeExportJob, type NativeExportJobInput } from "./validate";
