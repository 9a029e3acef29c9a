// The fuzzer's byte format: what the seed converter writes reads back as the same events, and
// the tagged numbers and short inputs read as documented.
#include "fuzz/host_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

using host_events::Event;
using host_events::Opcode;

// One Event serves the whole loop and push_back stores a copy, so a later Next cannot change what
// is already collected. Next answering false ends the loop, and nothing is added for that call.
std::vector<Event> ReadAll(const std::string& bytes) {
  host_events::Reader reader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::vector<Event> events;
  for (Event event; reader.Next(event);) {
    events.push_back(event);
  }
  return events;
}

// Takes ints because values such as 200 and 0x80 would be narrowing errors in a list of signed
// chars; the cast keeps the low eight bits.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) {
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Operator == would not do here: NaN differs from itself, and -0.0 equals 0.0, so a lost sign
// would go unnoticed.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(HostEvents, WhatTheWriterWritesReadsBackExactly) {
  const double times[] = {0.30000000000000004,
                          -0.0,
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity(),
                          1e308,
                          std::numeric_limits<double>::denorm_min()};
  host_events::Writer writer;
  for (const double simt : times) {
    writer.Step(simt);
  }
  writer.Slip(2, -0.05, true);
  writer.Focus(host_events::kFocusObject);
  writer.Switch(host_events::kFocusNone);
  writer.Keys(0x05);
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  writer.Sound(4, -2147483647 - 1);
  writer.Directory(host_events::DirectoryChange::DirectoryLog);
  writer.XRSound(host_events::kXRSoundUnreadable + 3);
  writer.Close();

  const std::vector<Event> events = ReadAll(writer.bytes());
  // Eight single events follow the times, from the slip to the close, so rest[0] to rest[7] stay
  // inside the vector.
  ASSERT_EQ(events.size(), std::size(times) + 8);
  for (std::size_t i = 0; i < std::size(times); ++i) {
    EXPECT_EQ(events[i].opcode, Opcode::Step);
    EXPECT_TRUE(SameBits(events[i].number, times[i])) << i;
  }
  const Event* rest = &events[std::size(times)];
  EXPECT_EQ(rest[0].opcode, Opcode::QueueSlip);
  EXPECT_EQ(rest[0].choice, 2);
  EXPECT_EQ(rest[0].number, -0.05);
  EXPECT_EQ(rest[1].choice, host_events::kFocusObject);
  EXPECT_EQ(rest[2].opcode, Opcode::Switch);
  EXPECT_EQ(rest[2].choice, host_events::kFocusNone);
  EXPECT_EQ(rest[3].keys, 0x05);
  EXPECT_EQ(rest[4].choice, 4);
  EXPECT_EQ(rest[4].clientId, -2147483647 - 1);
  EXPECT_EQ(rest[5].choice, static_cast<int>(host_events::DirectoryChange::DirectoryLog));
  EXPECT_EQ(rest[6].opcode, Opcode::XRSound);
  EXPECT_EQ(rest[6].choice, host_events::kXRSoundUnreadable + 3);
  EXPECT_EQ(rest[7].opcode, Opcode::Close);
}

TEST(HostEvents, TaggedNumbersReadAgainstThePreviousValue) {
  // Step at 1.5 (raw), then: the same, +0.25, -2.0, NaN, +inf, -inf, -1.28, -127e306.
  host_events::Writer start;
  start.Step(1.5);
  // Each added event is opcode byte 0, a tag and at most one operand byte. Tags 5 and 6 add and
  // subtract hundredths: 1.5 + 25/100 = 1.75, then 1.75 - 200/100 = -0.25. Tags 7 and 8 read their
  // byte as signed, so 0x80 is -128 hundredths and 0x81 is -127 times 1e306.
  const std::string tagged =
      start.bytes() + Bytes({0, 4, 0, 5, 25, 0, 6, 200, 0, 1, 0, 2, 0, 3, 0, 7, 0x80, 0, 8, 0x81});
  const std::vector<Event> events = ReadAll(tagged);
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[1].number, 1.5);
  EXPECT_EQ(events[2].number, 1.75);
  EXPECT_EQ(events[3].number, -0.25);
  EXPECT_TRUE(std::isnan(events[4].number));
  EXPECT_EQ(events[5].number, std::numeric_limits<double>::infinity());
  EXPECT_EQ(events[6].number, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(events[7].number, -1.28);
  EXPECT_EQ(events[8].number, -127 * 1e306);
  // A slip's previous value is that vessel's last reading, not the time.
  const std::vector<Event> slips = ReadAll(Bytes({5, 1, 7, 10, 5, 1, 5, 10}));
  // Both slips are for vessel 1: tag 7 with 10 gives 0.10, and tag 5 with 10 adds 0.10 to it.
  ASSERT_EQ(slips.size(), 2u);
  EXPECT_DOUBLE_EQ(slips[1].number, 0.2);
}

TEST(HostEvents, AnyBytesReadAsEventsUpToTheLastWholeOne) {
  // Opcodes and choices wrap around; a step cut short is dropped.
  const int opcodes = static_cast<int>(Opcode::Count);
  const int xrsound = static_cast<int>(Opcode::XRSound);
  const std::vector<Event> events = ReadAll(
      Bytes({opcodes + 1, opcodes + 4, 7, xrsound, host_events::kXRSoundKinds + 2, 0, 0, 1}));
  // Once wrapped, the bytes read as opcode 1, a close without operands; opcode 4 with 7, a focus;
  // and XRSound with choice 2. The last three begin a step whose raw number is incomplete, so no
  // fourth event appears.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].opcode, Opcode::Close);
  EXPECT_EQ(events[1].opcode, Opcode::Focus);
  EXPECT_EQ(events[1].choice, 7 % host_events::kFocusTargets);
  EXPECT_EQ(events[2].opcode, Opcode::XRSound);
  EXPECT_EQ(events[2].choice, 2);
  EXPECT_TRUE(ReadAll("").empty());
}

}  // namespace
