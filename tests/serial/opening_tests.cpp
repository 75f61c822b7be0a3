/*
 * Opens ports under many property settings and checks what reaches the DCB, the time-outs, the
 * event mask and the bound read and write methods. Properties are set on a closed object, Open
 * composes the DCB from them, and the tests compare ComposedDcb or what GetCommState reads back
 * from the handle. A failed opening must leave the object closed and the port free, because a port
 * can be open only once. The last tests follow ownership: closing, destroying the object or
 * destroying its owner releases the port.
 */
#include <functional>
#include <vector>

#include "dcb_flags_word.h"
#include "serial_fixture.h"

namespace {

// The main window's stored settings.
void StoredSettings(TSerial& s) {
  // XON/XOFF handshake sets fOutX (0x0100) and fInX (0x0200), which with fBinary (0x0001) makes
  // the 0x0301 expected below.
  s.SetBaudrate(br_115200);
  s.SetDataBits(db_8);
  s.SetParityBit(none);
  s.SetStopBits(sb_1);
  s.SetHandshakeXOnXOff(true);
  s.SetEventChar(10);
}

// A pseudo-terminal takes only eight data bits without parity; the layer
// refuses other line formats there, so those openings fail after composing
// the DCB, which the object keeps all the same.
struct FlagsCase {
  const char* name;
  std::function<void(TSerial&)> settings;
  DWORD flags;
  // Defaults to true, so only the rows with a parity have to say false.
  bool ptyTakesIt = true;
};

TEST_F(SerialTest, OpeningComposesTheFlagsWordFromTheProperties) {
  const std::vector<FlagsCase> cases{
      {"defaults", [](TSerial&) {}, 0x0001},
      {"stored settings", StoredSettings, 0x0301},
      {"stored settings, DTRActive",
       [](TSerial& s) {
         StoredSettings(s);
         // DTR control "enable" is 0x0010, added to the 0x0301 of the stored settings.
         s.SetDTRActive(true);
       },
       0x0311},
      {"ParityBit even", [](TSerial& s) { s.SetParityBit(even); }, 0x0003, false},
      {"HandshakeRtsCts", [](TSerial& s) { s.SetHandshakeRtsCts(true); }, 0x2005},
      {"HandshakeRtsCts wins over RTSActive",
       [](TSerial& s) {
         s.SetHandshakeRtsCts(true);
         // RTS control is a two-bit field, 0x3000, holding 0x2000 for handshake or 0x1000 for
         // enable. Handshake must replace enable: combining them would give 0x3005 instead of
         // 0x2005. The 0x0004 is the CTS output flow.
         s.SetRTSActive(true);
       },
       0x2005},
      {"RTSActive", [](TSerial& s) { s.SetRTSActive(true); }, 0x1001},
      {"HandshakeDtrDsr", [](TSerial& s) { s.SetHandshakeDtrDsr(true); }, 0x0029},
      {"HandshakeDtrDsr wins over DTRActive",
       [](TSerial& s) {
         s.SetHandshakeDtrDsr(true);
         // The same rule for the DTR field, 0x0030: handshake 0x0020 plus DSR output flow 0x0008
         // plus fBinary gives 0x0029. Combining both settings would give 0x0039.
         s.SetDTRActive(true);
       },
       0x0029},
      {"DTRActive", [](TSerial& s) { s.SetDTRActive(true); }, 0x0011},
      {"ContinueOnXOff", [](TSerial& s) { s.SetContinueOnXOff(true); }, 0x0081},
      {"UseErrorChar", [](TSerial& s) { s.SetUseErrorChar(true); }, 0x0401},
      {"EliminateNullChar", [](TSerial& s) { s.SetEliminateNullChar(true); }, 0x0801},
      {"AbortOnError", [](TSerial& s) { s.SetAbortOnError(true); }, 0x4001},
      {"everything on",
       [](TSerial& s) {
         // Sum of the row: AbortOnError 0x4000, RTS handshake 0x2000, null stripping 0x0800, error
         // character 0x0400, XON/XOFF 0x0300, ContinueOnXOff 0x0080, DTR handshake 0x0020, DSR and
         // CTS flow 0x000C, parity 0x0002 and fBinary 0x0001 give 0x6FAF.
         s.SetParityBit(odd);
         s.SetHandshakeRtsCts(true);
         s.SetHandshakeDtrDsr(true);
         s.SetHandshakeXOnXOff(true);
         s.SetContinueOnXOff(true);
         s.SetUseErrorChar(true);
         s.SetEliminateNullChar(true);
         s.SetAbortOnError(true);
       },
       0x6FAF, false},
  };
  for (const FlagsCase& c : cases) {
    TSerial s(nullptr);
    c.settings(s);
    EXPECT_EQ(s.Open(), c.ptyTakesIt) << c.name;
    // Checked whether or not the opening succeeded, since the DCB is composed before the device
    // can refuse it.
    EXPECT_EQ(DcbFlagsWord(s.ComposedDcb()), c.flags) << c.name;
  }
}

TEST_F(SerialTest, StoredSettingsOpenWithTheDocumentedDcb) {
  TSerial s(nullptr);
  StoredSettings(s);
  // Assigning Active returns no result, so success is read back on the next line.
  s.SetActive(true);
  ASSERT_TRUE(s.Active());
  const DCB& dcb = s.ComposedDcb();
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.XonLim, 400);
  EXPECT_EQ(dcb.XoffLim, 1600);
  EXPECT_EQ(dcb.XonChar, 17);
  EXPECT_EQ(dcb.XoffChar, 19);
  EXPECT_EQ(dcb.ErrorChar, 63);
  EXPECT_EQ(dcb.EofChar, 26);
  EXPECT_EQ(dcb.EvtChar, 10);
  // Read back from the handle, to show that the settings reached the device and not just the
  // object's own copy.
  DCB applied{};
  applied.DCBlength = sizeof applied;
  ASSERT_TRUE(GetCommState(s.Handle(), &applied));
  EXPECT_EQ(applied.BaudRate, 115200u);
  EXPECT_EQ(applied.ByteSize, 8);
  // Starts with bits set, so the zero below must have been written by the call. No handler is
  // assigned, hence the empty mask.
  DWORD mask = 0xFFFF;
  ASSERT_TRUE(GetCommMask(s.Handle(), &mask));
  EXPECT_EQ(mask, 0u);
}

TEST_F(SerialTest, LineFormatGoesIntoTheDcbAndOntoTheDevice) {
  struct Case {
    std::function<void(TSerial&)> settings;
    DWORD baud;
    BYTE byteSize, parity, stopBits;
    bool ptyTakesIt;
  };
  std::vector<Case> cases;
  // The lambda captures the ordinal by value, as it runs long after the loop has moved on. The
  // same ordinal indexes BaudRates for the expected rate.
  for (int b = br_000050; b <= br_921600; ++b)
    cases.push_back({[b](TSerial& s) { s.SetBaudrate(TBaudrate(b)); }, BaudRates[b], 8, NOPARITY, ONESTOPBIT, true});
  // The byte size is the ordinal plus 4, so db_8 with ordinal 4 gives 8, the one size a
  // pseudo-terminal accepts.
  for (int d = db_4; d <= db_8; ++d)
    cases.push_back(
        {[d](TSerial& s) { s.SetDataBits(TDataBits(d)); }, 9600, BYTE(d + 4), NOPARITY, ONESTOPBIT, d == db_8});
  // The parity ordinals equal the Win32 values, from NOPARITY 0 to SPACEPARITY 4, so p serves as
  // both setting and expectation.
  for (int p = none; p <= space; ++p)
    cases.push_back({[p](TSerial& s) { s.SetParityBit(TParityBit(p)); }, 9600, 8, BYTE(p), ONESTOPBIT, p == none});
  cases.push_back({[](TSerial& s) { s.SetStopBits(sb_2); }, 9600, 8, NOPARITY, TWOSTOPBITS, true});
  cases.push_back({[](TSerial& s) { s.SetStopBits(sb_15); }, 9600, 8, NOPARITY, ONE5STOPBITS, false});
  // One and a half stop bits go with five data bits in Win32, but the pseudo-terminal still
  // refuses the format.
  cases.push_back({[](TSerial& s) {
                     s.SetDataBits(db_5);
                     s.SetStopBits(sb_15);
                   },
                   9600, 5, NOPARITY, ONE5STOPBITS, false});
  for (const Case& c : cases) {
    const std::string row = std::to_string(c.baud) + " baud " + std::to_string(c.byteSize) + " bits parity " +
                            std::to_string(c.parity) + " stop " + std::to_string(c.stopBits);
    TSerial s(nullptr);
    c.settings(s);
    EXPECT_EQ(s.Open(), c.ptyTakesIt) << row;
    // The composed DCB is checked in all cases, the device's own one just when the port opened.
    std::vector<const DCB*> seen{&s.ComposedDcb()};
    DCB applied{};
    if (s.Active()) {
      ASSERT_TRUE(GetCommState(s.Handle(), &applied)) << row;
      seen.push_back(&applied);
    }
    for (const DCB* d : seen) {
      EXPECT_EQ(d->BaudRate, c.baud) << row;
      EXPECT_EQ(d->ByteSize, c.byteSize) << row;
      EXPECT_EQ(d->Parity, c.parity) << row;
      EXPECT_EQ(d->StopBits, c.stopBits) << row;
    }
  }
}

TEST_F(SerialTest, CharactersAndLowSixteenBitsOfTheLimitsGoIntoTheDcb) {
  TSerial s(nullptr);
  // The order matters. XOffLimit is capped at BufSizeRec, so the queue must grow first, and
  // XOnLimit is capped below XOffLimit, so 65537 needs the 70000 already in place.
  s.SetBufSizeRec(100000);
  s.SetXOffLimit(70000);
  s.SetXOnLimit(65537);
  s.SetXOnChar('a');
  s.SetXOffChar('b');
  s.SetErrorChar('\xFF');
  s.SetEofChar(0);
  s.SetEventChar('\n');
  ASSERT_TRUE(s.Open());
  const DCB& dcb = s.ComposedDcb();
  // The DCB fields are 16 bits wide: 70000 becomes 4464, and 65537 becomes 1.
  EXPECT_EQ(dcb.XoffLim, 70000 & 0xFFFF);
  EXPECT_EQ(dcb.XonLim, 1);
  EXPECT_EQ(dcb.XonChar, 'a');
  EXPECT_EQ(dcb.XoffChar, 'b');
  EXPECT_EQ(dcb.ErrorChar, '\xFF');
  EXPECT_EQ(dcb.EofChar, 0);
  EXPECT_EQ(dcb.EvtChar, '\n');
}

TEST_F(SerialTest, TimeOutsFollowTheRuleOnlyWhenOneIsSet) {
  // The expectation for the row without time-outs. It is read from the device, as those values
  // belong to the driver and not to the serial object.
  COMMTIMEOUTS driverDefault{};
  {
    HANDLE raw =
        CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetCommTimeouts(raw, &driverDefault));
    // Closed before the cases run, since the port was opened without sharing and their openings
    // would fail.
    CloseHandle(raw);
  }
  struct Case {
    TBaudrate baud;
    int rec, trm;
    COMMTIMEOUTS expected;
  };
  // Expected fields are read interval, read multiplier, read constant, write multiplier and write
  // constant. The multipliers fit 10000 divided by the baud rate, rounded down and at least 1: 300
  // baud gives 33, 921600 gives 1. A side whose time-out is 0 gets zeros, but with both at 0 the
  // driver's values stay untouched.
  const std::vector<Case> cases{
      {br_115200, 100, 0, {100, 1, 100, 0, 0}},  {br_000050, 0, 1000, {0, 0, 0, 200, 1000}},
      {br_000300, 20, 30, {20, 33, 20, 33, 30}}, {br_002400, 5, 0, {5, 4, 5, 0, 0}},
      {br_004800, 0, 7, {0, 0, 0, 2, 7}},        {br_009600, 1, 1, {1, 1, 1, 1, 1}},
      {br_921600, 50, 60, {50, 1, 50, 1, 60}},   {br_115200, 0, 0, driverDefault},
  };
  for (const Case& c : cases) {
    TSerial s(nullptr);
    s.SetBaudrate(c.baud);
    s.SetRecTimeOut(c.rec);
    s.SetTrmTimeOut(c.trm);
    ASSERT_TRUE(s.Open());
    COMMTIMEOUTS t{};
    ASSERT_TRUE(GetCommTimeouts(s.Handle(), &t));
    // Copied into arrays because COMMTIMEOUTS has no comparison operator.
    const std::array<DWORD, 5> got{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                                   t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
    const COMMTIMEOUTS& e = c.expected;
    const std::array<DWORD, 5> want{e.ReadIntervalTimeout, e.ReadTotalTimeoutMultiplier, e.ReadTotalTimeoutConstant,
                                    e.WriteTotalTimeoutMultiplier, e.WriteTotalTimeoutConstant};
    EXPECT_EQ(got, want) << BaudRates[c.baud] << " baud, rec " << c.rec << ", trm " << c.trm;
  }
}

TEST_F(SerialTest, OpeningSetsTheEventMaskOfTheAssignedHandlers) {
  const std::vector<std::pair<std::function<void(TSerial&)>, DWORD>> cases{
      {[](TSerial&) {}, 0},
      {[](TSerial& s) { s.SetOnRxChar([](TObject*) {}); }, EV_RXCHAR},
      {[](TSerial& s) {
         s.SetOnBreak([](TObject*) {});
         s.SetOnTxEmpty([](TObject*) {});
       },
       EV_BREAK | EV_TXEMPTY},
  };
  for (const auto& [assign, mask] : cases) {
    TSerial s(nullptr);
    assign(s);
    ASSERT_TRUE(s.Open());
    // Preset to a value that no row expects, so a call that wrote nothing would show.
    DWORD set = 0xFFFF;
    ASSERT_TRUE(GetCommMask(s.Handle(), &set));
    EXPECT_EQ(set, mask);
  }
}

using Bindings = std::array<bool, 4>;  // ReadStr, WriteBuf, ReadBuf, WriteStr bound as expected

// Compares the method behind each of the four callable members with the one given. One flag for
// each lets a failed comparison show which binding is wrong.
Bindings BoundTo(const TSerial& s, void (TSerial::*readStr)(AnsiString&), int (TSerial::*writeBuf)(const void*, int),
                 int (TSerial::*readBuf)(void*, int), int (TSerial::*writeStr)(const AnsiString&)) {
  return {s.ReadStr.Method() == readStr, s.WriteBuf.Method() == writeBuf, s.ReadBuf.Method() == readBuf,
          s.WriteStr.Method() == writeStr};
}

Bindings Closed(const TSerial& s) {
  return BoundTo(s, &TSerial::ReadStrClosed, &TSerial::WriteBufClosed, &TSerial::ReadBufClosed,
                 &TSerial::WriteStrClosed);
}
Bindings Waiting(const TSerial& s) {
  return BoundTo(s, &TSerial::ReadStrWait, &TSerial::WriteBufWait, &TSerial::ReadBufWait, &TSerial::WriteStrWait);
}
Bindings NonWaiting(const TSerial& s) {
  return BoundTo(s, &TSerial::ReadStrNoWait, &TSerial::WriteBufNoWait, &TSerial::ReadBufNoWait,
                 &TSerial::WriteStrNoWait);
}
constexpr Bindings kAll{true, true, true, true};

TEST_F(SerialTest, EachOpeningAndClosingBindsTheVariantsForThePlatform) {
  for (const bool nt : {true, false}) {
    TTestSerial s(nt);
    // Holds before the first opening too, so reading or writing a new object meets the closed
    // variants.
    EXPECT_EQ(Closed(s), kAll);
    // The second round shows that closing leaves the object fit to be bound again.
    for (int round = 0; round < 2; ++round) {
      s.SetActive(true);
      ASSERT_TRUE(s.Active());
      EXPECT_EQ(nt ? Waiting(s) : NonWaiting(s), kAll) << "nt " << nt;
      s.SetActive(false);
      EXPECT_FALSE(s.Active());
      EXPECT_EQ(s.Handle(), INVALID_HANDLE_VALUE);
      EXPECT_EQ(Closed(s), kAll);
    }
  }
}

TEST_F(SerialTest, TheNTFamilyIsWhatTheSystemReports) {
  // A plain TSerial, with no platform passed in, so the choice of the waiting variants comes from
  // the system's own report.
  TSerial s(nullptr);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(Waiting(s), kAll);
}

TEST_F(SerialTest, OpeningAnOpenPortReturnsFalseAndKeepsItOpen) {
  TSerial s(nullptr);
  s.SetActive(true);
  const HANDLE handle = s.Handle();
  s.SetActive(true);
  EXPECT_FALSE(s.Open());
  EXPECT_TRUE(s.Active());
  // An unchanged handle proves that the repeated attempts did not reopen the port.
  EXPECT_EQ(s.Handle(), handle);
  s.Close();
  // A second Close on a closed port must do nothing.
  s.Close();
  EXPECT_FALSE(s.Active());
}

TEST_F(SerialTest, FailedOpeningsLeaveThePortClosed) {
  struct Case {
    const char* name;
    std::function<void(TSerial&)> settings;
  };
  // COM3 counts as present even when nothing answers, so SetCOMPort accepts it and the failure
  // comes from opening the device. The other two rows fail later, when the line format is refused.
  const std::vector<Case> cases{
      {"COM3 without a device", [](TSerial& s) { s.SetCOMPort(3); }},
      {"four data bits", [](TSerial& s) { s.SetDataBits(db_4); }},
      {"one and a half stop bits with eight data bits", [](TSerial& s) { s.SetStopBits(sb_15); }},
  };
  for (const Case& c : cases) {
    TSerial s(nullptr);
    c.settings(s);
    EXPECT_FALSE(s.Open()) << c.name;
    EXPECT_FALSE(s.Active()) << c.name;
    EXPECT_EQ(s.Handle(), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(Closed(s), kAll) << c.name;
  }
  // The failed attempts released the port.
  TSerial s(nullptr);
  // Would fail if one of the attempts had kept its handle, as the port cannot be opened twice.
  EXPECT_TRUE(s.Open());
}

TEST_F(SerialTest, NoPortMeansNoOpeningAndNoChange) {
  TSerial s(nullptr);
  // Port 0 is stored and stands for no port.
  s.SetCOMPort(0);
  s.SetActive(true);
  EXPECT_FALSE(s.Active());
  EXPECT_EQ(s.Handle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Closed(s), kAll);
}

TEST_F(SerialTest, APortOpensOnlyOnce) {
  TSerial first(nullptr), second(nullptr);
  ASSERT_TRUE(first.Open());
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(Closed(second), kAll);
  first.Close();
  // The earlier refusal must not keep the second object from opening once the port is free.
  EXPECT_TRUE(second.Open());
}

TEST_F(SerialTest, DestroyingAnOpenSerialClosesItsPort) {
  auto first = std::make_unique<TSerial>(nullptr);
  ASSERT_TRUE(first->Open());
  first.reset();
  TSerial second(nullptr);
  EXPECT_TRUE(second.Open());
}

TEST(COMPortWhileOpen, ChangesOnlyTheNumberForTheNextOpening) {
  // Both ports have to be mapped, because SetCOMPort stores 0 for one that is absent.
  MappedPorts mapped{1, 2};
  TSerial s(nullptr);
  ASSERT_TRUE(s.Open());
  s.SetCOMPort(2);
  EXPECT_EQ(s.COMPort(), 2);
  EXPECT_TRUE(s.Active());
  EXPECT_EQ(s.WriteStr("one"), 3);
  // Still arrives at the first board: the new number takes effect only at the opening after Close.
  EXPECT_EQ(mapped.Board(1).Receive(3), "one");
  s.Close();
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.WriteStr("two"), 3);
  EXPECT_EQ(mapped.Board(2).Receive(3), "two");
}

class OwnWriteStr : public TTestSerial {
 public:
  using TTestSerial::TTestSerial;
  // Calls the base method by its qualified name, which bypasses virtual dispatch and so avoids
  // recursion. The added mark shows which variant ran.
  int WriteStrWait(const AnsiString& S) override { return TSerial::WriteStrWait(S + "!"); }
  int WriteStrNoWait(const AnsiString& S) override { return TSerial::WriteStrNoWait(S + "?"); }
  int WriteStrClosed(const AnsiString&) override { return -1; }
};

TEST_F(SerialTest, ADescendantsOverridesAreWhatGetsBound) {
  for (const bool nt : {true, false}) {
    OwnWriteStr s(nt);
    // The override must be bound before the first opening, even though a base constructor alone
    // cannot see a descendant's overrides.
    EXPECT_EQ(s.WriteStr("x"), -1);
    ASSERT_TRUE(s.Open());
    s.WriteStr("x");
    EXPECT_EQ(Board.Receive(2), nt ? "x!" : "x?");
    s.Close();
    EXPECT_EQ(s.WriteStr("x"), -1);
  }
}

TEST_F(SerialTest, ComponentsOwnedByAFormGoWithIt) {
  auto form = std::make_unique<TComponent>(nullptr);
  auto* serial = new TSerial(form.get());
  ASSERT_TRUE(serial->Open());
  // The form frees the serial object, whose destructor closes the port; the raw pointer must not
  // be used or deleted after this.
  form.reset();
  TSerial again(nullptr);
  EXPECT_TRUE(again.Open());
}

}  // namespace
