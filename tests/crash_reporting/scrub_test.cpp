/*
 * Runs JSON events through the scrubber and compares the outcome with an expected event. Both
 * texts of a case are parsed, the input then goes through scrub_event, and the two events are
 * compared as serialized text. A field absent from the expected text must be gone from the result,
 * and an unexpected addition fails too, so a change in what the scrubber keeps needs a matching
 * change in the table. The cases share no mutable state and do not depend on their order. The path
 * helper and the breadcrumb filter are also called directly, outside a whole event.
 */
#include "crash_reporting/scrub.h"

#include <gtest/gtest.h>

namespace vantrel::crash_reporting {
namespace {

// Dereferences the result without checking it, so this helper suits only events for which
// scrub_event gives a value back. A case for a dropped event has to call scrub_event itself and
// test the result.
Event scrubbed(const char* json) { return *scrub_event(Event::parse(json)); }

// Holds plain pointers, not copies. The table fills them with string literals, which live as long
// as the program; text built at run time would have to be kept alive elsewhere.
struct ScrubCase {
  const char* name;
  const char* input;
  const char* expected;
  // The test framework finds this by argument lookup when it prints a parameter. Without it a
  // failing case would be shown as the raw bytes of three pointers.
  friend void PrintTo(const ScrubCase& c, std::ostream* out) { *out << c.name; }
};

// Needs no set-up or tear-down; it exists to tie the ScrubCase parameter type to the test body and
// the table.
class ScrubTable : public ::testing::TestWithParam<ScrubCase> {};

// The expected text is parsed and dumped just like the result, so the line breaks and indentation
// of the raw strings in the table have no effect on the comparison.
TEST_P(ScrubTable, GivesTheExpectedEvent) {
  const auto& c = GetParam();
  EXPECT_EQ(scrubbed(c.input).dump(), Event::parse(c.expected).dump()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ScrubTable,
    ::testing::Values(
        ScrubCase{"top-level texts, people and machines go; identity stays",
                  R"({"event_id":"e1","level":"error","timestamp":5,"platform":"native","release":"r","dist":"d",
                      "environment":"production","logger":"l","fingerprint":["f"],"modules":{"m":"1"},
                      "user":{"id":"u","ip_address":"1.2.3.4"},"server_name":"my-laptop",
                      "request":{"url":"https://x/","headers":{"Cookie":"c"},"env":{"A":"b"}},
                      "transaction":"/home/me","breadcrumbs":{"values":[{"message":"clicked"}]},
                      "extra":{"path":"/home/me"},"threads":{"values":[{"id":1,"stacktrace":{"frames":[]}}]},
                      "logentry":{"message":"opened %s","params":["/home/me/a.mp4"]},"tags":{"file":"a.mp4"},
                      "culprit":"main.cpp","sdk":{"name":"s"},"template":{"x":1},
                      "stacktrace":{"frames":[{"filename":"/home/me/top.cpp","vars":{"a":1}}]}})",
                  R"({"event_id":"e1","level":"error","timestamp":5,"platform":"native","release":"r","dist":"d",
                      "environment":"production","logger":"l","fingerprint":["f"],"modules":{"m":"1"},
                      "sdk":{"name":"s"},"template":{"x":1},
                      "stacktrace":{"frames":[{"filename":"/home/me/top.cpp","vars":{"a":1}}]},
                      "message":"Application error"})"},
        ScrubCase{"a plain message becomes the fixed text",
                  R"({"message":"could not open /home/me/secret.mov","logentry":{"formatted":"x","params":[1]}})",
                  R"({"message":"Application error"})"},
        ScrubCase{"with an exception the message goes; an exception without frames keeps its type",
                  R"({"message":"m","exception":{"values":[{"type":"std::runtime_error","value":"/home/me/a.mp4",
                      "module":"core","thread_id":3,"mechanism":{"type":"panic","handled":false},
                      "raw_stacktrace":{"frames":[{"filename":"x"}]}}]}})",
                  R"({"exception":{"values":[{"type":"std::runtime_error","module":"core","thread_id":3,
                      "mechanism":{"type":"panic","handled":false}}]}})"},
        ScrubCase{"native frames: backslashes, package paths, no absolute path, kept addresses",
                  R"({"exception":{"values":[{"type":"T","stacktrace":{"registers":{"rip":"0x1"},"frames_omitted":[1,2],
                      "frames":[{"filename":"C:\\build\\src\\handler","abs_path":"C:\\build\\src\\handler",
                      "function":"f","symbol":"_Z1fv","module":"m","package":"/usr/lib/vantrel/libvantrel.so",
                      "lineno":3,"colno":4,"instruction_addr":"0x10","image_addr":"0x0","symbol_addr":"0x8",
                      "addr_mode":"abs","in_app":true,"vars":{"path":"/home/me"},"pre_context":["a"],
                      "context_line":"b","post_context":["c"]}]}}]}})",
                  R"({"exception":{"values":[{"type":"T","stacktrace":{"registers":{"rip":"0x1"},"frames_omitted":[1,2],
                      "frames":[{"filename":"handler","function":"f","symbol":"_Z1fv","module":"m",
                      "package":"libvantrel.so","lineno":3,"colno":4,"instruction_addr":"0x10","image_addr":"0x0",
                      "symbol_addr":"0x8","addr_mode":"abs","in_app":true}]}}]}})"},
        ScrubCase{
            "page frames: address, query and fragment cut; .js names get the app address",
            R"({"platform":"javascript","exception":{"values":[{"type":"Error","value":"v","stacktrace":{"frames":[
                      {"filename":"vantrel://localhost/assets/index-D1RXY0-6.js?v=3#L1","abs_path":"vantrel://localhost/assets/index-D1RXY0-6.js"},
                      {"filename":"worker.mjs"},{"filename":"app.JS"},{"filename":".js"},{"filename":"https://x/dir/"},
                      {"filename":"a#b?c.js"},{"function":"anonymous"}]}}]}})",
            R"({"platform":"javascript","exception":{"values":[{"type":"Error","stacktrace":{"frames":[
                      {"filename":"index-D1RXY0-6.js","abs_path":"app:///assets/index-D1RXY0-6.js"},
                      {"filename":"worker.mjs"},{"filename":"app.JS"},{"filename":".js","abs_path":"app:///assets/.js"},
                      {"filename":""},{"filename":"a"},{"function":"anonymous"}]}}]}})"},
        ScrubCase{
            "a .js frame of a native event gets no address",
            R"({"platform":"native","exception":{"values":[{"type":"T","stacktrace":{"frames":[{"filename":"/a/b.js"}]}}]}})",
            R"({"platform":"native","exception":{"values":[{"type":"T","stacktrace":{"frames":[{"filename":"b.js"}]}}]}})"},
        ScrubCase{"images of every kind keep only the last component of their paths",
                  R"({"message":"x","debug_meta":{"images":[
                      {"type":"symbolic","code_file":"/Users/someone/Applications/Vantrel.app/Contents/MacOS/vantrel-next",
                       "debug_file":"/usr/lib/debug/vantrel.debug","debug_id":"d","image_addr":"0x1"},
                      {"type":"elf","code_file":"/home/me/lib.so","debug_file":"C:\\sym\\lib.pdb"},
                      {"type":"sourcemap","code_file":"vantrel://localhost/assets/index.js","debug_id":"s"},
                      {"type":"apple","name":"/Users/someone/lib.dylib"},{"type":"proguard","uuid":"u"}]}})",
                  R"({"message":"Application error","debug_meta":{"images":[
                      {"type":"symbolic","code_file":"vantrel-next","debug_file":"vantrel.debug","debug_id":"d","image_addr":"0x1"},
                      {"type":"elf","code_file":"lib.so","debug_file":"lib.pdb"},
                      {"type":"sourcemap","code_file":"index.js","debug_id":"s"},
                      {"type":"apple","name":"lib.dylib"},{"type":"proguard","uuid":"u"}]}})"},
        ScrubCase{"contexts stay, without the machine's name",
                  R"({"contexts":{"os":{"type":"os","name":"Linux","hostname":"my-laptop"},
                      "device":{"name":"my-laptop","arch":"x86_64"},"trace":{"server_name":"my-laptop","trace_id":"t"},
                      "app":{"app_name":"Vantrel"}}})",
                  R"({"contexts":{"os":{"type":"os","name":"Linux"},"device":{"arch":"x86_64"},"trace":{"trace_id":"t"},
                      "app":{"app_name":"Vantrel"}},"message":"Application error"})"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Scrub, LastPathComponent) {
  // The table relies on this helper's rule for filename, package, code_file and debug_file, so a
  // change here shows up in several of its cases.
  EXPECT_EQ(last_path_component("/a/b/c.so"), "c.so");
  // A backslash separates on every platform, since an event may carry paths from another system:
  // C:\build\src\handler becomes handler.
  EXPECT_EQ(last_path_component("a\\b"), "b");
  EXPECT_EQ(last_path_component("plain"), "plain");
  EXPECT_EQ(last_path_component("dir/"), "");
}

// An empty optional means the breadcrumb is discarded. Breadcrumbs already stored inside an event
// take a different path, through scrub_event, which the first case of the table covers.
TEST(Scrub, NoBreadcrumbIsKept) { EXPECT_FALSE(drop_breadcrumb(Event{{"message", "m"}}).has_value()); }

}  // namespace
}  // namespace vantrel::crash_reporting
