// The board without a port: STK500v2 frames in, reply frames out, and the
// switching between firmware and bootloader, on a clock the test moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board.h"

namespace {

using Time = Board::Clock::time_point;
// The fixture hands this to the Board with its line ending, and the tests compare what Tick
// returns with the whole string.
const std::string kGreeting = "ready\r\n";

// The frame a host sends: 1B seq size 0E body, then the XOR of all of it.
std::string Frame(std::uint8_t seq, const std::string& body) {
  // The size counts the body alone, high byte first: a 256-byte page behind its 10 command bytes
  // makes 266, sent as 01 0A.
  std::string frame = {'\x1B', static_cast<char>(seq), static_cast<char>(body.size() >> 8),
                       static_cast<char>(body.size() & 0xFF), '\x0E'};
  frame += body;
  // Starts at zero and takes in the header too. Sign-on with sequence number 1 is 1B 01 00 01 0E
  // 01, so its checksum is 14.
  char checksum = 0;
  for (char c : frame) checksum ^= c;
  return frame + checksum;
}

// Takes ints so that values above 0x7F need no cast at the call, and appends byte by byte so that
// a zero does not end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

const std::string kSignOn = Bytes({0x01});
const std::string kEnterProgmode = Bytes({0x10, 0xC8, 0x64, 0x19, 0x20, 0x00, 0x53, 0x03, 0xAC, 0x53, 0x00, 0x00});
const std::string kLeaveProgmode = Bytes({0x11, 0x01, 0x01});
const std::string kChipErase = Bytes({0x12, 0x09, 0x00, 0xAC, 0x80, 0x00, 0x00});

std::string ReadSignature(int index) { return Bytes({0x1B, 0x04, 0x30, 0x00, index, 0x00}); }
std::string LoadAddress(std::uint32_t word) {
  // The top bit is set on top of the word address, which goes out high byte first: word 0x1FF00
  // becomes 06 80 01 FF 00.
  word |= 0x80000000u;
  return Bytes({0x06, int(word >> 24), int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)});
}
// The size field counts only the data, not the ten bytes in front of it.
std::string ProgramFlash(const std::string& data) {
  return Bytes({0x13, int(data.size() >> 8), int(data.size() & 0xFF), 0xC1, 0x0A, 0x40, 0x4C, 0x20, 0x00, 0x00}) + data;
}
std::string ReadFlash(std::size_t count) { return Bytes({0x14, int(count >> 8), int(count & 0xFF), 0x20}); }

class BoardTest : public testing::Test {
 protected:
  // The callback writes to sessionsEnded through this. That member is declared before board, so it
  // exists before the board is built and until after it is destroyed.
  explicit BoardTest(bool refuseErase = false)
      : board(kGreeting, refuseErase, [this](const FlashMemory&) { ++sessionsEnded; }) {
    // The boot window is counted from this moment, which is why the tests expect the greeting at
    // now + kBootWindow.
    board.PortOpened(now);
  }

  // Bytes arrive at now, which no test moves. A test that needs a later time passes it to Tick.
  std::string Send(const std::string& bytes) { return board.Receive(bytes, now); }
  // One request frame; returns the reply frame's body after checking its frame.
  std::string Ask(std::uint8_t seq, const std::string& body) {
    const std::string reply = Send(Frame(seq, body));
    // Six bytes are the five of the header and the checksum. With fewer, the unsigned size() - 6
    // below would wrap around. ADD_FAILURE is used because an ASSERT cannot return from a function
    // that gives back a value.
    if (reply.size() < 6) {
      ADD_FAILURE() << "no reply to command " << int(static_cast<std::uint8_t>(body[0]));
      return {};
    }
    // Building the frame anew from the body found in it checks the start byte, the echoed sequence
    // number, the size, the 0E and the checksum in one comparison. A second reply behind the first
    // would fail it too.
    EXPECT_EQ(reply, Frame(seq, reply.substr(5, reply.size() - 6)));
    return reply.substr(5, reply.size() - 6);
  }

  Time now = Time{} + std::chrono::hours(1);
  int sessionsEnded = 0;
  Board board;
};

class RefusingBoardTest : public BoardTest {
 protected:
  // TEST_F builds its fixture without arguments, so the refusing board needs a class of its own to
  // pass the flag.
  RefusingBoardTest() : BoardTest(true) {}
};

TEST_F(BoardTest, SignOnNamesTheProgrammer) { EXPECT_EQ(Ask(1, kSignOn), Bytes({0x01, 0x00, 0x08}) + "AVRISP_2"); }

TEST_F(BoardTest, RepliesEchoTheSequenceNumber) {
  // Both ends of the byte range are tried, 0xFF and then 0x00. With at(), an empty reply throws
  // and fails the test instead of reading past the string.
  EXPECT_EQ(Send(Frame(0xFF, kSignOn)).at(1), '\xFF');
  EXPECT_EQ(Send(Frame(0x00, kSignOn)).at(1), '\x00');
}

// The signature byte is the third of the reply body, between two zero bytes.
TEST_F(BoardTest, SignatureIsTheAtmega2560s) {
  EXPECT_EQ(Ask(1, ReadSignature(0)), Bytes({0x1B, 0x00, 0x1E, 0x00}));
  EXPECT_EQ(Ask(2, ReadSignature(1)), Bytes({0x1B, 0x00, 0x98, 0x00}));
  EXPECT_EQ(Ask(3, ReadSignature(2)), Bytes({0x1B, 0x00, 0x01, 0x00}));
}

TEST_F(BoardTest, ParametersReadAsABootloaderReportsThem) {
  EXPECT_EQ(Ask(1, Bytes({0x03, 0x90})), Bytes({0x03, 0x00, 0x0F}));
  EXPECT_EQ(Ask(2, Bytes({0x03, 0x91})), Bytes({0x03, 0x00, 0x02}));
  EXPECT_EQ(Ask(3, Bytes({0x03, 0x92})), Bytes({0x03, 0x00, 0x0A}));
  EXPECT_EQ(Ask(4, Bytes({0x03, 0x98})), Bytes({0x03, 0x00, 0x00}));
  EXPECT_EQ(Ask(5, Bytes({0x02, 0x98, 0xFE})), Bytes({0x02, 0x00}));
}

TEST_F(BoardTest, UnknownCommandIsAnsweredAsSuch) {
  EXPECT_EQ(Ask(1, Bytes({0x1D, 0x04, 0x04, 0x00, 0x30, 0x00, 0x00, 0x00})), Bytes({0x1D, 0xC9}));
}

TEST_F(BoardTest, FrameWithABadChecksumIsIgnored) {
  std::string corrupt = Frame(1, kSignOn);
  // Only the last byte is changed, so header and body are still right and the checksum alone
  // decides. The good frame that follows shows that the bad one leaves nothing behind to disturb
  // it.
  corrupt.back() ^= 0x55;
  EXPECT_EQ(Send(corrupt), "");
  EXPECT_EQ(Ask(2, kSignOn).substr(0, 2), Bytes({0x01, 0x00}));
}

TEST_F(BoardTest, FrameSplitAcrossReadsIsAnsweredOnItsLastByte) {
  const std::string frame = Frame(7, ReadSignature(1));
  // Sends all but the last byte, one per read. The bound is written i + 1 < size() so that nothing
  // is subtracted from an unsigned size.
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) EXPECT_EQ(Send(frame.substr(i, 1)), "") << i;
  EXPECT_EQ(Send(frame.substr(frame.size() - 1)), Frame(7, Bytes({0x1B, 0x00, 0x98, 0x00})));
}

TEST_F(BoardTest, TwoFramesInOneReadGetTwoReplies) {
  // Uses Send, as Ask takes exactly one reply. The replies must come joined, in the order of the
  // requests.
  EXPECT_EQ(Send(Frame(1, Bytes({0x03, 0x90})) + Frame(2, Bytes({0x03, 0x91}))),
            Frame(1, Bytes({0x03, 0x00, 0x0F})) + Frame(2, Bytes({0x03, 0x00, 0x02})));
}

TEST_F(BoardTest, ChipEraseFillsTheFlashWithFF) {
  Ask(1, LoadAddress(0));
  // Writes zeros first, so that the erase has something to change.
  Ask(2, ProgramFlash(std::string(256, '\x00')));
  EXPECT_EQ(Ask(3, kChipErase), Bytes({0x12, 0x00}));
  EXPECT_EQ(board.Flash().Bytes(), std::vector<std::uint8_t>(FlashMemory::kSize, 0xFF));
}

TEST_F(RefusingBoardTest, ChipEraseIsRefusedAndTheFlashKept) {
  Ask(1, LoadAddress(0));
  Ask(2, ProgramFlash(std::string(256, '\x00')));
  EXPECT_EQ(Ask(3, kChipErase), Bytes({0x12, 0xC0}));
  EXPECT_EQ(board.Flash().Bytes()[0], 0x00);
}

TEST_F(BoardTest, ProgrammedPageReadsBackAtItsWordAddress) {
  std::string page;
  // As 7 is odd, the 256 values are all different and cover every byte once. That includes 0x1B,
  // which must not start a new frame inside a body.
  for (int i = 0; i < 256; ++i) page += static_cast<char>(i * 7);
  const std::uint32_t word = 0x1FF00;  // byte 0x3FE00: needs the extended address
  EXPECT_EQ(Ask(1, LoadAddress(word)), Bytes({0x06, 0x00}));
  EXPECT_EQ(Ask(2, ProgramFlash(page)), Bytes({0x13, 0x00}));
  // Looks into the flash directly, so a mistake shared by writing and reading cannot hide. The
  // cast matters where char is signed: 0xFF would be -1 there and differ from 255.
  EXPECT_TRUE(std::equal(page.begin(), page.end(), board.Flash().Bytes().begin() + 0x3FE00,
                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
  // Programming has moved the address on, so it is loaded again before reading.
  Ask(3, LoadAddress(word));
  EXPECT_EQ(Ask(4, ReadFlash(256)), Bytes({0x14, 0x00}) + page + Bytes({0x00}));
}

// Addresses count words but progress is kept to the byte: "ab" fills word 0x80 and "cd" word 0x81,
// and after a read of one byte the next read starts at "b", in the middle of a word.
TEST_F(BoardTest, ProgrammingAndReadingAdvanceTheAddress) {
  Ask(1, LoadAddress(0x80));
  Ask(2, ProgramFlash("ab"));
  Ask(3, ProgramFlash("cd"));
  Ask(4, LoadAddress(0x80));
  EXPECT_EQ(Ask(5, ReadFlash(1)), Bytes({0x14, 0x00}) + "a" + Bytes({0x00}));
  EXPECT_EQ(Ask(6, ReadFlash(3)), Bytes({0x14, 0x00}) + "bcd" + Bytes({0x00}));
}

TEST_F(BoardTest, AccessBeyondTheFlashFails) {
  // This is the last word, so two bytes are left where four are asked for. The failed read returns
  // its status alone, without data.
  Ask(1, LoadAddress(FlashMemory::kSize / 2 - 1));
  EXPECT_EQ(Ask(2, ProgramFlash("abcd")), Bytes({0x13, 0xC0}));
  EXPECT_EQ(Ask(3, ReadFlash(4)), Bytes({0x14, 0xC0}));
}

TEST_F(BoardTest, FirmwareGreetsAfterTheBootWindowAndEchoes) {
  EXPECT_EQ(board.Tick(now), "");
  EXPECT_EQ(board.NextDeadline(), now + Board::kBootWindow);
  EXPECT_EQ(board.Tick(now + Board::kBootWindow), kGreeting);
  // A second Tick at the same time gives nothing, as the greeting comes once per start.
  EXPECT_EQ(board.Tick(now + Board::kBootWindow), "");
  // The length is given because the zero byte would otherwise end the literal: seven characters of
  // text and two more bytes make 9.
  const std::string bytes("hello\r\n\x00\xFF", 9);
  EXPECT_EQ(Send(bytes), bytes);
}

TEST_F(BoardTest, FrameStartSilencesTheFirmware) {
  // The switch happens within one read: the byte before 0x1B is echoed, even before the greeting,
  // and 0x1B itself is not.
  EXPECT_EQ(Send("x\x1B"), "x");
  EXPECT_TRUE(board.InBootloader());
  EXPECT_EQ(Send("hello"), "");
  EXPECT_EQ(board.Tick(now + Board::kBootWindow), "");
}

TEST_F(BoardTest, LeavingProgmodeStartsTheFirmwareAgain) {
  Ask(1, kSignOn);
  Ask(2, kEnterProgmode);
  EXPECT_EQ(Ask(3, kLeaveProgmode), Bytes({0x11, 0x00}));
  EXPECT_FALSE(board.InBootloader());
  EXPECT_EQ(sessionsEnded, 1);
  // The greeting is due at once here, with no further boot window to wait for.
  EXPECT_EQ(board.Tick(now), kGreeting);
  EXPECT_EQ(Send("a"), "a");
}

TEST_F(BoardTest, SilenceEndsABootloaderSession) {
  Ask(1, kSignOn);
  EXPECT_EQ(board.Tick(now + Board::kSessionSilence / 2), "");
  EXPECT_TRUE(board.InBootloader());
  // Silence is counted from the last request, at now. The Tick that ends the session also returns
  // the greeting.
  EXPECT_EQ(board.Tick(now + Board::kSessionSilence), kGreeting);
  EXPECT_FALSE(board.InBootloader());
  EXPECT_EQ(sessionsEnded, 1);
}

TEST_F(BoardTest, ClosedPortGetsNoGreeting) {
  Ask(1, kSignOn);
  board.PortClosed();
  // Closing the port ends the open session through the same callback as leaving it does.
  EXPECT_EQ(sessionsEnded, 1);
  EXPECT_EQ(board.NextDeadline(), std::nullopt);
  EXPECT_EQ(board.Tick(now + std::chrono::hours(1)), "");
}

TEST_F(BoardTest, ReopeningResetsTheBoard) {
  // One start byte enters the bootloader and leaves a frame unfinished. Reopening must drop both
  // and begin a new boot window.
  Send("\x1B");
  board.PortClosed();
  board.PortOpened(now);
  EXPECT_FALSE(board.InBootloader());
  EXPECT_EQ(board.Tick(now + Board::kBootWindow), kGreeting);
}

}  // namespace
