// The sample workflows' module, loaded the first time a workflow is chosen.
export { scenarios, type Scenario } from "./catalogue";
export { scenarioFiles, type ScenarioFileRoads } from "./scenario-files";
export { configureScenario } from "./configure-scenario";
export { cutPhotos } from "./cut-photos";
