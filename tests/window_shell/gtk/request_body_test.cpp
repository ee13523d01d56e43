/*
 * Feeds request bodies through `read_request_body` and checks how headers divide them into JSON
 * text and attachments. The cases run over a memory stream and over a pipe, because a declared
 * length can be compared with the real one up front only when the stream knows its size. Process
 * peak memory is measured around the oversized declarations to show that no buffer is sized from a
 * header alone.
 */
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "window_shell/gtk/request_body.h"

using vantrel::ChannelRequest;
using vantrel::gtk::read_request_body;

namespace {

struct Body {
  std::string bytes;
  bool seekable = true;  // WebKit's bodies are memory streams; others must be safe too
};

// The caller owns the returned stream and must unref it. A failed pipe or write gives null.
GInputStream* stream_of(const Body& b) {
  GBytes* bytes = g_bytes_new(b.bytes.data(), b.bytes.size());
  GInputStream* memory = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  if (b.seekable) return memory;
  g_object_unref(memory);
  // The same bytes through a pipe, which cannot tell its length.
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  // Nobody reads yet, so the bytes must fit in the pipe's buffer or this call would block; test
  // bodies are a few bytes long.
  if (write(fds[1], b.bytes.data(), b.bytes.size()) != static_cast<ssize_t>(b.bytes.size())) return nullptr;
  // Without closing the write end the reader would never see the end of the stream. TRUE on the
  // next line hands the read end to the stream, which closes it.
  close(fds[1]);
  return g_unix_input_stream_new(fds[0], TRUE);
}

ChannelRequest read(const Body& b, std::map<std::string, std::string> headers) {
  ChannelRequest r;
  r.headers = std::move(headers);
  GInputStream* s = stream_of(b);
  read_request_body(s, r);
  g_object_unref(s);
  return r;
}

// On Linux `ru_maxrss` is in KiB and is a high-water mark: it never falls, so even a buffer
// already freed would show.
long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

TEST(RequestBody, FramedBodiesSplitIntoJsonAndBuffers) {
  for (bool seekable : {true, false}) {
    // The body is 12 bytes: 7 of JSON, then attachments of 3 and 2 with no separator between them.
    auto r = read({std::string("{\"a\":1}") + "xyz" + "12", seekable},
                  {{"x-vantrel-json-length", "7"}, {"x-vantrel-attachments", "3,2"}});
    EXPECT_FALSE(r.body_incomplete);
    EXPECT_EQ(r.body, "{\"a\":1}");
    ASSERT_EQ(r.attachments.size(), 2u);
    EXPECT_EQ(std::string(r.attachments[0].begin(), r.attachments[0].end()), "xyz");
    EXPECT_EQ(std::string(r.attachments[1].begin(), r.attachments[1].end()), "12");
  }
  auto plain = read({"{\"b\":2}"}, {{"content-length", "7"}});
  EXPECT_EQ(plain.body, "{\"b\":2}");
  EXPECT_FALSE(plain.body_incomplete);
}

TEST(RequestBody, DeclaredLengthsBeyondTheBodyAllocateNothing) {
  struct Case {
    const char* json_length;
    const char* attachments;
    const char* content_length;
  };
  const long before = peak_kib();
  for (bool seekable : {true, false}) {
    // In the third case the JSON length of 2 uses up the whole body, leaving nothing for the 5
    // declared attachment bytes. The last case has no framing headers and is therefore read as a
    // plain body.
    for (const Case& c : {Case{"2147483647", "", nullptr}, Case{"2", "2147483640", nullptr}, Case{"2", "5", nullptr},
                          Case{nullptr, nullptr, "2147483647"}}) {
      std::map<std::string, std::string> headers;
      if (c.json_length) headers = {{"x-vantrel-json-length", c.json_length}, {"x-vantrel-attachments", c.attachments}};
      if (c.content_length) headers["content-length"] = c.content_length;
      auto r = read({"{}", seekable}, headers);
      if (c.json_length) {
        EXPECT_TRUE(r.body_incomplete) << c.json_length << " " << c.attachments << " seekable " << seekable;
        EXPECT_TRUE(r.attachments.empty());
      } else {
        EXPECT_EQ(r.body, "{}");  // a plain body is what it holds, whatever Content-Length says
      }
    }
  }
  // Sizing any buffer to a declared length would have touched gigabytes.
  EXPECT_LT(peak_kib() - before, 64 * 1024);
}
