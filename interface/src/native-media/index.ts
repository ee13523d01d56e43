export {
  createNativeMedia,
  invokeNativeMedia,
  loadNativeFacts,
  nativeFactsOf,
  nativeMedia,
  NO_NATIVE_MEDIA,
  SAMPLE_LIMIT,
  type InvokeCommand,
  type NativeMediaClient,
} from "./client";
export { NATIVE_MEDIA_MESSAGES, NATIVE_MEDIA_UNAVAILABLE } from "./messages";
export type * from "./records";
export { validateNativeExportJob, type NativeExportJobInput } from "./validate";
