/*
 * Checks how a command body becomes arguments and how typed readers take them out or refuse them.
 * A body is parsed once into a CommandArgs, and the readers `text`, `boolean`, `bytes` and `value`
 * then look a key up in it, with the command name passed in only to word the error. Byte arrays
 * get the most attention, because they must read the same whether they came from body text or from
 * a JSON value built in process. Failures come back as results carrying a full sentence, and the
 * tests compare those sentences word for word.
 */
#include <gtest/gtest.h>

#include "window_shell/command_args.h"

using vantrel::CommandArgs;

namespace {

// A body that fails to parse records a test failure but does not stop the test. The caller then
// goes on with empty arguments, so its later checks may fail as well.
CommandArgs parse(const char* body) {
  auto r = CommandArgs::parse(body);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : CommandArgs{};
}

}  // namespace

TEST(CommandArgs, ByteArraysStayCompactAndNestedValuesSurvive) {
  auto args = parse(R"({"bytes":[0,1,255],"name":"a.mp4","nested":{"list":[1,{"x":[2]}],"k":"v"},"after":true})");
  auto bytes = args.bytes("write_export_file", "bytes");
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value(), (std::vector<std::uint8_t>{0, 1, 255}));
  EXPECT_EQ(args.text("write_export_file", "name").value(), "a.mp4");
  // Comparing parsed JSON rather than text keeps the check independent of spacing and key order.
  // The array inside `nested` holds an object, so it must survive as JSON and not be taken for
  // bytes.
  EXPECT_EQ(args.value("x", "nested").value(), vantrel::Json::parse(R"({"list":[1,{"x":[2]}],"k":"v"})"));
  EXPECT_TRUE(args.boolean("x", "after").value());
}

// One row pairs a body with the reader to call on `key` and the exact error expected from it.
struct BadValue {
  const char* body;
  const char* key;
  const char* kind;  // text, boolean or bytes
  const char* message;
};

class CommandArgsErrors : public ::testing::TestWithParam<BadValue> {};

TEST_P(CommandArgsErrors, AnswerTheArgumentSentence) {
  const auto& c = GetParam();
  auto args = parse(c.body);
  // A row whose `kind` matches none of the three readers leaves this empty, so the comparison
  // below fails instead of passing unnoticed.
  std::string error;
  std::string kind = c.kind;
  if (kind == "text") error = args.text("cmd", c.key).error();
  if (kind == "boolean") error = args.boolean("cmd", c.key).error();
  if (kind == "bytes") error = args.bytes("cmd", c.key).error();
  EXPECT_EQ(error, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandArgsErrors,
    ::testing::Values(
        BadValue{"{}", "token", "text",
                 "invalid args `token` for command `cmd`: command cmd missing required key token"},
        BadValue{R"({"token":5})", "token", "text",
                 "invalid args `token` for command `cmd`: invalid type: integer `5`, expected a string"},
        BadValue{R"({"enabled":"true"})", "enabled", "boolean",
                 "invalid args `enabled` for command `cmd`: invalid type: string \"true\", expected a boolean"},
        BadValue{R"({"bytes":{"0":1,"1":2}})", "bytes", "bytes",
                 "invalid args `bytes` for command `cmd`: invalid type: map, expected a sequence"},
        BadValue{R"({"bytes":[1,2,300]})", "bytes", "bytes",
                 "invalid args `bytes` for command `cmd`: invalid value: integer `300`, expected u8"},
        BadValue{R"({"bytes":[1,-1]})", "bytes", "bytes",
                 "invalid args `bytes` for command `cmd`: invalid value: integer `-1`, expected u8"},
        BadValue{R"({"bytes":[1,"a"]})", "bytes", "bytes",
                 "invalid args `bytes` for command `cmd`: invalid type: string \"a\", expected u8"},
        BadValue{R"({"bytes":[1,2],"token":[3]})", "token", "text",
                 "invalid args `token` for command `cmd`: invalid type: sequence, expected a string"}));

TEST(CommandArgs, BytesWithSpacesAndNumbersThatAreNotPlainBytes) {
  auto spaced = parse(" { \"bytes\" : [ 1 , 2 ,3 ] , \"k\" : \"v\" } ");
  EXPECT_EQ(spaced.bytes("c", "bytes").value(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(parse(R"({"bytes":[]})").bytes("c", "bytes").value(), std::vector<std::uint8_t>{});
  EXPECT_EQ(parse(R"({"bytes":[1.0]})").bytes("c", "bytes").error(),
            "invalid args `bytes` for command `c`: invalid type: floating point `1.0`, expected u8");
  // The first three digits, 255, would fit a byte on their own. The number has to be read to its
  // end before its range is judged, and the message must quote 2555 in full.
  EXPECT_EQ(parse(R"({"bytes":[1,2555]})").bytes("c", "bytes").error(),
            "invalid args `bytes` for command `c`: invalid value: integer `2555`, expected u8");
  // A later duplicate key wins, whatever kind either value had.
  EXPECT_EQ(parse(R"({"k":[1],"k":"s"})").text("c", "k").value(), "s");
  EXPECT_EQ(parse(R"({"k":"s","k":[7]})").bytes("c", "k").value(), std::vector<std::uint8_t>{7});
}

TEST(CommandArgs, BodiesThatAreNotObjects) {
  // An empty body is accepted, unlike the malformed and non-object bodies below.
  EXPECT_TRUE(CommandArgs::parse("").ok());
  using namespace std::string_view_literals;
  // Raw NUL bytes inside or after a value are data, not the end of the body.
  for (std::string_view body :
       {"[1,2]"sv, "{\"a\":"sv, "{\"bytes\":[01]}"sv, "{\"a\":1} x"sv, "{\"a\" 1}"sv, "{\"a\":[1,2}"sv, "\"text\""sv,
        "{\"a\":1\0x}"sv, "{\"a\":\"b\0\"}"sv, "{\"a\":1}\0"sv, "{\"a\0\":1}"sv}) {
    // Printing the body identifies the failing case, as the loop continues after a failure.
    EXPECT_FALSE(CommandArgs::parse(body).ok()) << body;
  }
}

TEST(CommandArgs, ByteArraysHeldAsJsonAreReadAsBytes) {
  // Arguments of an in-process caller keep arrays as JSON; every reader still gives the bytes.
  auto args = CommandArgs::from_json(vantrel::Json{{"bytes", {0, 7, 255}}, {"bad", {1, 256}}});
  // `bytes` leaves the value in place, so `take_bytes` on the next line still finds the same three
  // numbers.
  EXPECT_EQ(args.bytes("c", "bytes").value(), (std::vector<std::uint8_t>{0, 7, 255}));
  EXPECT_EQ(args.take_bytes("c", "bytes").value(), (std::vector<std::uint8_t>{0, 7, 255}));
  EXPECT_EQ(args.bytes("c", "bad").error(),
            "invalid args `bad` for command `c`: invalid value: integer `256`, expected u8");
}
