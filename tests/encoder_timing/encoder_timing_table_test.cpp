/*
 * Checks the table that links the page's encoder keys to encoder bins and to the timing of their
 * frames. Configuring a key announces it, the next bin to attach takes the oldest announced key,
 * and frames then queue under that key until they are taken or the key is released. The last test
 * covers turning a frame duration into a frame rate.
 */
#include "web_extension/encoder_timing_table.h"

#include <gtest/gtest.h>

namespace vantrel::web_extension {
namespace {

TEST(EncoderTimingTable, HandsEncoderBinsThePagesKeysInConfigureOrder) {
  EncoderTimingTable table;
  EXPECT_FALSE(table.attach_next());  // a bin the page did not announce gets no timing
  table.configure(7);
  table.configure(9);
  EXPECT_EQ(table.attach_next(), 7u);
  EXPECT_EQ(table.attach_next(), 9u);
  EXPECT_FALSE(table.attach_next());
}

TEST(EncoderTimingTable, KeepsTheConfiguredSizeUntilRelease) {
  EncoderTimingTable table;
  table.configure(3, 1280, 720);
  table.configure(4);
  EXPECT_EQ(table.size(3), std::make_pair(1280, 720));
  EXPECT_EQ(table.size(4), std::make_pair(0, 0));
  table.release(3);
  // A released key answers like one configured without a size.
  EXPECT_EQ(table.size(3), std::make_pair(0, 0));
}

TEST(EncoderTimingTable, QueuesFramesPerEncoderInOrder) {
  EncoderTimingTable table;
  table.configure(1);
  table.configure(2);
  table.frame(1, 0, 33'333);
  table.frame(2, 500, 40'000);
  table.frame(1, 33'333, 33'334);
  table.frame(3, 0, 1);  // never configured: dropped
  ASSERT_TRUE(table.peek(1));
  EXPECT_EQ(table.peek(1)->duration_us, 33'333);
  // take() removes the front frame while peek() leaves it, so the next take() returns the second
  // one.
  EXPECT_EQ(table.take(1)->timestamp_us, 0);
  EXPECT_EQ(table.take(1)->timestamp_us, 33'333);
  EXPECT_FALSE(table.take(1));
  EXPECT_EQ(table.take(2)->timestamp_us, 500);
  EXPECT_FALSE(table.take(3));
}

TEST(EncoderTimingTable, ReleaseForgetsFramesAndPendingBins) {
  EncoderTimingTable table;
  table.configure(4);
  table.configure(5);
  table.frame(4, 0, 1000);
  table.release(4);
  EXPECT_FALSE(table.take(4));
  // Key 4 was announced first, but its release also withdrew it from the waiting bins.
  EXPECT_EQ(table.attach_next(), 5u);
}

TEST(EncoderTimingTable, KeepsUnreadQueuesBounded) {
  EncoderTimingTable table;
  table.configure(1);
  // Ten frames more than the limit, stamped 0, 1, 2 and so on, so stamps 0 to 9 must go.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(EncoderTimingTable::kMaxQueuedFrames) + 10; ++i)
    table.frame(1, i, 1);
  EXPECT_EQ(table.take(1)->timestamp_us, 10);  // the oldest were dropped
}

TEST(EncoderTimingTable, TakesTheTypicalDurationOfTheQueuedFramesNotTheFirstAlone) {
  EncoderTimingTable table;
  table.configure(1);
  EXPECT_EQ(table.typical_duration(1), 0);
  EXPECT_EQ(table.typical_duration(2), 0);  // never configured
  // A trim that starts 35 µs before a frame boundary: a sliver, then whole 29.97 fps frames.
  table.frame(1, 0, 35);
  EXPECT_EQ(table.typical_duration(1), 35);  // all that is known yet
  table.frame(1, 35, 33'367);
  table.frame(1, 33'402, 33'367);
  // The queue holds 35, 33367 and 33367, and the sliver in front must not decide.
  EXPECT_EQ(table.typical_duration(1), 33'367);
  EXPECT_EQ(table.peek(1)->duration_us, 35);  // nothing was taken
}

TEST(FrameRateFor, SnapsMicrosecondDurationsToUsualRates) {
  using Rate = std::pair<int, int>;
  EXPECT_EQ(frame_rate_for(33'333), Rate(30, 1));
  // 1001/30000 s is 33366.7 µs, only 34 µs from the duration for 30 fps, so snapping must tell
  // such close rates apart.
  EXPECT_EQ(frame_rate_for(33'367), Rate(30000, 1001));
  EXPECT_EQ(frame_rate_for(40'000), Rate(25, 1));
  EXPECT_EQ(frame_rate_for(41'708), Rate(24000, 1001));
  EXPECT_EQ(frame_rate_for(16'667), Rate(60, 1));
  EXPECT_EQ(frame_rate_for(100'000), Rate(10, 1));
  // 1,000,000 / 80,000 is 12.5 frames per second, kept exact as 25/2.
  EXPECT_EQ(frame_rate_for(80'000), Rate(25, 2));
  EXPECT_FALSE(frame_rate_for(0));
  EXPECT_FALSE(frame_rate_for(-5));
}

}  // namespace
}  // namespace vantrel::web_extension
