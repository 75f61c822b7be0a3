// The port selector: its entries, SelectedPort writes, and user picks.
#include "app_fixture.h"
#include "comcombobox.h"

namespace {

// COM2 and COM3 are boards; COM4 counts as present without one.
class Selector : public ::testing::Test {
 protected:
  MappedPorts boards{{2, 3}};
  // The form and the serial object are fixture members, so they outlive the box each test makes as
  // a local and hands pointers to them.
  TForm form{nullptr};
  TSerial serial{nullptr};
  // Without a port, as the main window's stored settings leave it.
  void SetUp() override { serial.SetCOMPort(0); }
};

TEST_F(Selector, ListsThePresentPortsAndSelectsTheFirst) {
  TCOMComboBox box(&form);
  EXPECT_EQ(box.Parent(), &form);
  EXPECT_EQ(box.Style(), csDropDownList);
  EXPECT_EQ(box.DropDownCount(), 6);
  EXPECT_EQ(box.Width(), 57);
  ASSERT_EQ(box.Items()->Count(), 3);
  EXPECT_EQ(box.Items()->Strings(0), "COM2");
  EXPECT_EQ(box.Items()->Strings(2), "COM4");
  EXPECT_EQ(box.ItemIndex(), 0);
  // The port's number, not its index: entry 0 is COM2, so this reads 2.
  EXPECT_EQ(box.SelectedPort(), 2);
  EXPECT_EQ(box.Serial(), nullptr);
}

TEST_F(Selector, OwnerMustBeAWindowedControl) {
  EXPECT_EQ(TCOMComboBox(nullptr).Parent(), nullptr);
  TComponent notWindowed(nullptr);
  EXPECT_THROW(TCOMComboBox{&notWindowed}, EInvalidCast);
  // The constructor that threw must leave no entry in its owner's list, or the owner would keep a
  // pointer to a box that never came to be.
  EXPECT_EQ(notWindowed.ComponentCount(), 0);
}

// After writing the port, the box must report selectedPort, the serial object must hold comPort,
// and OnChange must have run as often as changes says.
struct WriteCase {
  const char* name;
  int written;
  int selectedPort;
  int comPort;
  int changes;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class SelectedPortWrite : public Selector, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SelectedPortWrite, SelectsPassesOnAndNotifiesOnce) {
  const WriteCase& c = GetParam();
  TCOMComboBox box(&form);
  // Attaching must not hand the box's initial port 2 to the serial object: the refused writes
  // expect COMPort to be 0 still.
  box.SetSerial(&serial);
  int changes = 0;
  box.OnChange = [&](TObject*) { ++changes; };
  box.SetSelectedPort(c.written);
  EXPECT_EQ(box.SelectedPort(), c.selectedPort);
  EXPECT_EQ(serial.COMPort(), c.comPort);
  EXPECT_EQ(changes, c.changes);
}

// A refused write leaves all three as they were: the box on 2, the serial object on 0, no
// notification. Writing 4 picks the third entry, passes 4 on and notifies once.
INSTANTIATE_TEST_SUITE_P(Cases, SelectedPortWrite,
                         ::testing::Values(WriteCase{"Zero", 0, 2, 0, 0}, WriteCase{"AbsentPort", 1, 2, 0, 0},
                                           WriteCase{"OutsideTheTable", 7, 2, 0, 0},
                                           WriteCase{"PresentPort", 4, 4, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectorInWindow, UserPickWhileOpenChangesThePortNotTheConnection) {
  Window w({2, 3});
  w.Connect();
  PressKey(WidgetOf(w->COMComboBox1), Qt::Key_Down, Qt::NoModifier, "");
  EXPECT_EQ(w->COMComboBox1->Text(), "COM3");
  EXPECT_EQ(w->Serial1->COMPort(), 3);

  EXPECT_TRUE(w->Serial1->Active());
  // The pick changed only the stored number, so the key must still reach the board on COM2, which
  // was open before it.
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_Q, Qt::NoModifier, "q");
  EXPECT_EQ(w.Board(2).Receive(1), "q");

  // This click closes the open connection; connecting again then opens the port stored by the
  // pick, COM3.
  w->ButtonConnect->Click();
  w.Connect();
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Schnittstelle COM3 geöffnet"));
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_R, Qt::NoModifier, "r");
  EXPECT_EQ(w.Board(3).Receive(1), "r");
}

}  // namespace
