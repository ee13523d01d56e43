import type { ActivityLog } from "../activity-log";

export function reactiveLog(log: ActivityLog): ActivityLog {
  const state = $state(log);
  return state;
}
