#include <algorithm>
#include <future>
#include <string>
#include <thread>

#include "serial_fixture.h"

namespace {

AnsiString AllBytes() {
  AnsiString all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  return all;
}

// Runs each test once with the waiting variants bound (NT family) and once
// with the non-waiting ones.
class TransferTest : public SerialTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool NT() const { return GetParam(); }
  void SetUp() override { ASSERT_TRUE(Serial.Open()); }
  // Waits until `count` bytes sent by the board are in the input queue.
  bool Waiting(int count) {
    // The count must match exactly: if more than `count` bytes arrive, this runs into the deadline
    // and returns false.
    return Eventually([&] { return Serial.InQueCount() == count; });
  }
  // GetParam is already valid while the fixture is being constructed, so the family is fixed
  // before SetUp opens the port. The mapped ports belong to the base class and therefore outlive
  // this object.
  TTestSerial Serial{NT()};
};

INSTANTIATE_TEST_SUITE_P(Variants, TransferTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Waiting" : "NonWaiting"; });

TEST_P(TransferTest, AllByteValuesPassUnchangedBothWays) {
  const int written = Serial.WriteStr(AllBytes());
  // A non-waiting write may report 0 while its bytes are still on their way; the board's side then
  // decides.
  EXPECT_TRUE(written == 256 || (!NT() && written == 0)) << written;
  EXPECT_EQ(Board.Receive(256), AllBytes());

  Board.Send(AllBytes());
  ASSERT_TRUE(Waiting(256));
  AnsiString s = "old";
  Serial.ReadStr(s);
  EXPECT_EQ(s, AllBytes());
}

TEST_P(TransferTest, ReadStrYieldsExactlyWhatWaited) {
  AnsiString s = "left over";
  Serial.ReadStr(s);
  EXPECT_EQ(s, "");
  const AnsiString sent("a\0\r\n\x1A", 5);
  Board.Send(sent);
  ASSERT_TRUE(Waiting(5));
  Serial.ReadStr(s);
  EXPECT_EQ(s, sent);
  EXPECT_EQ(Serial.InQueCount(), 0);
}

TEST_P(TransferTest, BuffersPassThroughWriteBufAndReadBuf) {
  const char out[] = {'\x00', '\x11', '\x13', '\xFF', 'z'};
  const int written = Serial.WriteBuf(out, 5);
  EXPECT_TRUE(written == 5 || (!NT() && written == 0)) << written;
  EXPECT_EQ(Board.Receive(5), AnsiString(out, 5));

  Board.Send("board");
  ASSERT_TRUE(Waiting(5));
  char in[8] = {};
  EXPECT_EQ(Serial.ReadBuf(in, 5), 5);
  EXPECT_EQ(AnsiString(in, 5), "board");
}

TEST_P(TransferTest, AnEmptyWriteSendsNothing) {
  EXPECT_EQ(Serial.WriteStr(""), 0);
  EXPECT_EQ(Serial.WriteBuf("x", 0), 0);
  EXPECT_EQ(Serial.WriteStr("\r\n") == 2 || !NT(), true);
  EXPECT_EQ(Board.Receive(2), "\r\n");
}

TEST_P(TransferTest, ALargeWriteReachesASlowReaderWholeAndInOrder) {
  AnsiString big(64 * 1024, '\0');
  // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, but byte 256 is 1793 & 0xFF
  // = 1. A lost or swapped block of 256 bytes therefore shows.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  AnsiString received;
  std::thread reader([&] {
    while (received.size() < big.size()) {
      const AnsiString chunk = Board.Receive(std::min<std::size_t>(1024, big.size() - received.size()));
      if (chunk.empty()) return;  // deadline passed: the comparison below fails
      received += chunk;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const int written = Serial.WriteStr(big);  // a temporary's bytes would do as well
  // Only the reader changes `received`, so it must have ended before the comparisons read it.
  reader.join();
  EXPECT_TRUE(written == static_cast<int>(big.size()) || (!NT() && written == 0)) << written;
  EXPECT_EQ(received.size(), big.size());
  EXPECT_TRUE(received == big);
}

TEST_P(TransferTest, AVanishedDeviceGivesNothingAndDoesNotHang) {
  Board.Send("xy");
  ASSERT_TRUE(Waiting(2));
  Board.Hangup();
  AnsiString s = "old";
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Serial.InQueCount(), 0);
    Serial.ReadStr(s);
    EXPECT_EQ(s, "");
    char buf[4];
    EXPECT_EQ(Serial.ReadBuf(buf, 4), 0);
    EXPECT_EQ(Serial.WriteStr("ab"), 0);
  }
  // Starting at -1 proves that the zeros below were written by the call.
  int in = -1, out = -1;
  Serial.GetQueueCounts(in, out);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  Serial.Close();
  EXPECT_FALSE(Serial.Active());
}

TEST_P(TransferTest, AClosedPortMovesNothing) {
  Serial.Close();
  Board.Send("late");
  AnsiString s = "old";
  Serial.ReadStr(s);
  EXPECT_EQ(s, "");
  char buf[4] = {};
  EXPECT_EQ(Serial.ReadBuf(buf, 4), 0);
  EXPECT_EQ(Serial.WriteBuf("abc", 3), 0);
  EXPECT_EQ(Serial.WriteStr("abc"), 0);
  EXPECT_EQ(Serial.InQueCount(), 0);
  EXPECT_EQ(Board.Drain(), "");
}

}  // namespace

namespace {

// A read waits for its own bytes: a write of the same object that was left
// pending and ends meanwhile neither ends the read nor lends it its count.
TEST_F(SerialTest, AWaitingReadIsNotEndedByAnEarlierWriteEnding) {
  TTestSerial serial;
  ASSERT_TRUE(serial.Open());
  const AnsiString big(256 * 1024, 'w');
  // `big` must stay alive and unchanged while this write is pending.
  ASSERT_EQ(serial.WriteBufNoWait(big.data(), static_cast<int>(big.size())), 0) << "a pty cannot take it at once";
  Board.Send("ab");
  ASSERT_TRUE(Eventually([&] { return serial.InQueCount() == 2; }));
  char buf[4] = {};
  auto read = std::async(std::launch::async, [&] { return serial.ReadBufWait(buf, 4); });
  // An empty queue means the read holds "ab" and still lacks two of its four bytes when the write
  // ends.
  ASSERT_TRUE(Eventually([&] { return serial.InQueCount() == 0; })) << "the read took what waited";
  EXPECT_EQ(Board.Receive(big.size()).size(), big.size());  // the write ends
  Board.Send("cd");
  EXPECT_EQ(read.get(), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
}

}  // namespace

namespace {

// A board sending more than a driver's queue holds (a pseudo-terminal under
// Wine counts at most 4095 bytes waiting): a waiting ReadStr takes what keeps
// arriving while it reads, not one queue's worth per poll. Each read may meet
// a pause of the board; one of three holding more than the queue shows it.
TEST_F(SerialTest, AWaitingReadStrTakesWhatKeepsArrivingWhileItReads) {
  TTestSerial serial;
  ASSERT_TRUE(serial.Open());
  const AnsiString sent(96 * 1024, 'r');
  std::thread board([&] { Board.Send(sent); });
  AnsiString got;
  std::size_t largest = 0;
  for (int read = 0; read < 3 && got.size() < sent.size(); ++read) {
    ASSERT_TRUE(Eventually([&] { return serial.InQueCount() > 0; }));
    AnsiString s;
    serial.ReadStr(s);
    largest = std::max(largest, s.size());
    got += s;
  }
  EXPECT_GT(largest, 4095u);
  while (got.size() < sent.size() && Eventually([&] { return serial.InQueCount() > 0; })) {
    AnsiString s;
    serial.ReadStr(s);
    got += s;
  }
  board.join();
  EXPECT_TRUE(got == sent) << got.size();
}

}  // namespace
