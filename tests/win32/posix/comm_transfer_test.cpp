/*
 * Moves bytes between COM1 and the board's end of a pseudo-terminal in both directions and checks
 * data, counts and error codes. The fixture opens and sets the port for each of its tests and
 * closes it afterwards. Transfer turns a started call into a final count, waiting only if it is
 * pending. Many reads first poll InQueue until the sent bytes have arrived, so that their outcome
 * does not depend on timing; large transfers use a second thread, because one side must drain
 * while the other sends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "comm_fixture.h"
#include "comm_port.h"

namespace {

// Holds each byte value once. Where char is signed, the count wraps from 127 to -128 and so goes
// on through 0x80 to 0xFF.
std::string AllBytes() {
  std::string bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  return bytes;
}

// Within a block of 256 each byte value occurs once, and i / 256 shifts every block by one, so a
// lost or repeated block shows: index 1 gives 7, index 257 gives 1800 & 0xFF = 8.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// Win32's way to wait for an overlapped transfer, as the program does it.
DWORD Transfer(BOOL started, HANDLE port, OVERLAPPED& ovl, DWORD& done) {
  // done is a reference because callers fill it in the same argument list, inside ReadFile or
  // WriteFile; a copy might be taken before that call ran. A call that failed for another reason
  // returns the count it left there.
  if (!started && GetLastError() == ERROR_IO_PENDING) GetOverlappedResult(port, &ovl, &done, TRUE);
  return done;
}

class CommTransfer : public ::testing::Test {
 protected:
  void SetUp() override { OpenAndSetCom1(port, "baud=115200 parity=N data=8 stop=1"); }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }

  // TearDown runs before the members are destroyed, so the port is closed while its pty still
  // exists.
  PtyCom com;
  HANDLE port = INVALID_HANDLE_VALUE;
  // Carries no event of its own, so a second transfer in flight needs a separate record.
  OVERLAPPED ovl{};
};

TEST_F(CommTransfer, SecondOpenIsDeniedUntilTheFirstIsClosed) {
  EXPECT_EQ(OpenCom1(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(CloseHandle(port));
  // Stored in the fixture's member so that TearDown closes the new handle.
  port = OpenCom1();
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
}

TEST(CommOpen, UnmappedPortsAndOtherNamesAreNotFound) {
  PtyCom com;
  // COM2 is mapped, but to a device that does not exist, and must fail with the same error as a
  // name without a mapping. COM1x guards against matching only the start of a name, since COM1
  // itself would open.
  com.prefix.Link("com2", "/dev/quorvel-no-such-device");
  for (const char* name : {"COM2", "COM3", "COM0", "LPT1", "C:\\file.txt", "COM1x"}) {
    SetLastError(0);
    EXPECT_EQ(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << name;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
  }
  const HANDLE port = CreateFileA("\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << "the device namespace form names the same port";
  CloseHandle(port);
}

TEST_F(CommTransfer, AllByteValuesPassUnchangedBothWays) {
  const std::string bytes = AllBytes();
  DWORD done = 0;
  EXPECT_EQ(Transfer(WriteFile(port, bytes.data(), 256, &done, &ovl), port, ovl, done), 256u);
  EXPECT_EQ(com.pty.Receive(256), bytes);

  com.pty.Send(bytes);
  ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 256; }));
  std::string got(256, '\0');
  EXPECT_EQ(Transfer(ReadFile(port, got.data(), 256, &done, &ovl), port, ovl, done), 256u);
  EXPECT_EQ(got, bytes);
}

TEST_F(CommTransfer, ReadCompletesAtOnceWhenTheBytesAreThere) {
  com.pty.Send("hello");
  ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 5; }));
  char got[5] = {};
  DWORD done = 99;
  ASSERT_TRUE(ReadFile(port, got, 5, &done, &ovl));
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(std::string(got, 5), "hello");
  EXPECT_EQ(InQueue(port), 0u);
}

TEST_F(CommTransfer, PendingReadFinishesInTheCallersBufferWhenBytesCome) {
  char got[4] = {};
  // The 99 is a marker: the 0 checked below must have been written by the call.
  DWORD done = 99;
  ASSERT_FALSE(ReadFile(port, got, 4, &done, &ovl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(GetOverlappedResult(port, &ovl, &done, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  // The bytes come in two parts, and "ab" alone must not end a read of four on a port without read
  // time-outs.
  com.pty.Send("ab");
  com.pty.Send("cd");
  ASSERT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(got, 4), "abcd");
  EXPECT_EQ(ovl.Internal, ERROR_SUCCESS);
  EXPECT_EQ(ovl.InternalHigh, 4u);
}

// The master reads in small portions with pauses, so the write must go on
// in the background across many refills of the pty.
std::string ReceiveSlowly(const PtyPort& pty, std::size_t count) {
  std::string got;
  // The limit on rounds makes a stalled transfer end in a failed comparison instead of a hang; 64
  // KiB needs at least 64 rounds of 1024 bytes.
  for (int rounds = 0; got.size() < count && rounds < 20000; ++rounds) {
    got += pty.Receive(std::min<std::size_t>(1024, count - got.size()), std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST_F(CommTransfer, BigWriteToASlowReaderArrivesWholeAndInOrderWhenWaitedFor) {
  const std::string bytes = Pattern(64 * 1024);
  DWORD done = 0;
  // Transfer blocks until the whole write is out, so it runs on its own thread while this one
  // drains the pty. done may be read only after the join.
  std::thread writer([&] { Transfer(WriteFile(port, bytes.data(), 65536, &done, &ovl), port, ovl, done); });
  EXPECT_EQ(ReceiveSlowly(com.pty, bytes.size()), bytes);
  writer.join();
  EXPECT_EQ(done, 65536u);
}

TEST_F(CommTransfer, BigWriteGoesOnAfterTheCallReturnedWithoutWaiting) {
  const std::string bytes = Pattern(64 * 1024);
  DWORD done = 99;
  {
    std::string copy = bytes;  // gone before the transfer ends
    const BOOL started = WriteFile(port, copy.data(), 65536, &done, &ovl);
    ASSERT_FALSE(started) << "a pty cannot take 64 KiB at once";
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(done, 0u);
    // If the port still read from the caller's buffer, these 'x' bytes would turn up in the
    // received data.
    std::fill(copy.begin(), copy.end(), 'x');
  }
  const std::string more = "tail";
  EventOverlapped tail;  // both transfers overlap: each has its own record and event
  EXPECT_FALSE(WriteFile(port, more.data(), 4, &done, &tail.record)) << "queued behind the first";
  EXPECT_EQ(ReceiveSlowly(com.pty, bytes.size() + 4), bytes + more);
  ASSERT_TRUE(GetOverlappedResult(port, &tail.record, &done, TRUE));
  EXPECT_EQ(done, 4u);
}

TEST_F(CommTransfer, ReadTimeouts) {
  struct Case {
    const char* what;
    COMMTIMEOUTS timeouts;
    std::string sent;
    DWORD asked, expected;
  } cases[] = {
      {"MAXDWORD interval returns what is there", {MAXDWORD, 0, 0, 0, 0}, "abc", 10, 3},
      {"MAXDWORD interval with nothing there", {MAXDWORD, 0, 0, 0, 0}, "", 10, 0},
      {"total time-out ends a short read", {0, 0, 100, 0, 0}, "ab", 10, 2},
      {"interval time-out after the first bytes", {50, 0, 0, 0, 0}, "abcd", 10, 4},
      {"first bytes end the MAXDWORD/MAXDWORD wait", {MAXDWORD, MAXDWORD, 5000, 0, 0}, "xy", 10, 2},
      {"all bytes there", {0, 0, 0, 0, 0}, "0123456789", 10, 10},
  };
  // Each read takes all that was sent, so the next case starts with an empty queue. With "ab" sent
  // and 10 bytes asked for, the constant of 100 ms ends the read with 2.
  for (auto& c : cases) {
    ASSERT_TRUE(SetCommTimeouts(port, &c.timeouts));
    com.pty.Send(c.sent);
    ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == c.sent.size(); })) << c.what;
    std::string got(c.asked, '\0');
    DWORD done = 0;
    EXPECT_EQ(Transfer(ReadFile(port, got.data(), c.asked, &done, &ovl), port, ovl, done), c.expected) << c.what;
    EXPECT_EQ(got.substr(0, done), c.sent.substr(0, done)) << c.what;
  }
  COMMTIMEOUTS back{};
  ASSERT_TRUE(GetCommTimeouts(port, &back));
  // The last case set all zeros, so neither the MAXDWORD nor the 50 of earlier cases may remain.
  EXPECT_EQ(back.ReadIntervalTimeout, 0u);
}

TEST_F(CommTransfer, WithoutOverlappedARead) {
  COMMTIMEOUTS timeouts{0, 0, 0, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  // The read below blocks its thread, so the bytes must come from another; the pause lets the read
  // normally begin on an empty queue.
  std::thread board([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    com.pty.Send("late");
  });
  char got[4] = {};
  DWORD done = 0;
  EXPECT_TRUE(ReadFile(port, got, 4, &done, nullptr)) << "blocks until all bytes came";
  board.join();
  EXPECT_EQ(std::string(got, done), "late");
}

TEST_F(CommTransfer, InputQueueStopsAtItsSizeAndCountsTheKernelsBytes) {
  const std::string bytes = Pattern(3000);  // more than the 2048 of SetupComm, less than the pty holds
  com.pty.Send(bytes);
  ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 3000; }));
  std::string got(3000, '\0');
  DWORD done = 0;
  EXPECT_EQ(Transfer(ReadFile(port, got.data(), 3000, &done, &ovl), port, ovl, done), 3000u);
  EXPECT_EQ(got, bytes);
}

// SetupComm's 2048 bytes are only a recommendation: the queue holds far more,
// and once even that is full the port stops reading, so the kernel holds the
// sender back and no byte is lost.
TEST_F(CommTransfer, AFullInputQueueHoldsTheSenderBackAndLosesNothing) {
  // The 64 KiB beyond InputQueueFloor are there so that the sender still has bytes left when the
  // queue reaches that size.
  const std::string bytes = Pattern(InputQueueFloor + 64 * 1024);
  std::thread board([&] { com.pty.Send(bytes); });
  // Only an EXPECT, since leaving the test here would destroy a joinable thread and end the
  // process.
  EXPECT_TRUE(WaitUntil([&] { return InQueue(port) >= InputQueueFloor; }));
  std::string got(bytes.size(), '\0');
  DWORD done = 0;
  const DWORD count = static_cast<DWORD>(bytes.size());
  // A single read asks for more than InputQueueFloor, so it has to go on while the freed queue
  // fills again; only then can the sender finish and be joined.
  EXPECT_EQ(Transfer(ReadFile(port, got.data(), count, &done, &ovl), port, ovl, done), count);
  board.join();
  EXPECT_EQ(got, bytes);
}

}  // namespace
