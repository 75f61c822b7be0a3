/*
 * Checks the table of COM ports and what a new TSerial takes from it. MappedPorts sets which ports
 * answer. PortNumbers then lists the present ports in ascending order padded with zeros, while
 * PortPresent is indexed by the port number itself. COM3 and COM4 count as present whether they
 * answer or not.
 */
#include <vector>

#include "serial_fixture.h"

namespace {

struct ProbeCase {
  const char* name;
  std::vector<int> answering;
  std::array<int, MaxCOMPort> numbers;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, TableHoldsPresentPortsAndAlwaysComThreeAndFour) {
  MappedPorts mapped(GetParam().answering);
  EXPECT_EQ(PortNumbers, GetParam().numbers);
  for (int port = 1; port <= MaxCOMPort; ++port) {
    // The search starts at port 1, so the padding zeros are never taken for a port.
    const bool listed = std::find(PortNumbers.begin(), PortNumbers.end(), port) != PortNumbers.end();
    EXPECT_EQ(PortPresent[port], listed) << "COM" << port;
  }
  EXPECT_FALSE(PortPresent[0]);
}

INSTANTIATE_TEST_SUITE_P(Ports, ProbeTest,
                         ::testing::Values(ProbeCase{"NoneAnswers", {}, {3, 4, 0, 0, 0, 0}},
                                           ProbeCase{"AllAnswer", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
                                           ProbeCase{"OneAndFive", {1, 5}, {1, 3, 4, 5, 0, 0}},
                                           ProbeCase{"OnlySix", {6}, {3, 4, 6, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortIndexOf, GivesTheSlotOfPresentPortsAndZeroOtherwise) {
  MappedPorts mapped{1, 5};
  // The table here is 1, 3, 4, 5, 0, 0, so COM5 is in slot 3. A result of 0 means either COM1 or
  // an absent port.
  const std::vector<std::pair<int, int>> cases{{5, 3}, {1, 0}, {3, 1}, {4, 2}, {2, 0}, {6, 0}, {7, 0}, {0, 0}, {-1, 0}};
  for (const auto& [port, slot] : cases) EXPECT_EQ(PortIndexOf(port), slot) << "port " << port;
}

TEST(PortTable, NewSerialListsPresentPortsAndTakesTheLowest) {
  struct Case {
    std::vector<int> answering;
    std::vector<AnsiString> ports;
    int comPort;
  };
  const std::vector<Case> cases{{{}, {"COM3", "COM4"}, 3},
                                {{1, 5}, {"COM1", "COM3", "COM4", "COM5"}, 1},
                                {{2, 6}, {"COM2", "COM3", "COM4", "COM6"}, 2}};
  for (const Case& c : cases) {
    MappedPorts mapped(c.answering);
    TSerial serial(nullptr);
    std::vector<AnsiString> listed;
    for (int i = 0; i < serial.Ports()->Count(); ++i) listed.push_back(serial.Ports()->Strings(i));
    EXPECT_EQ(listed, c.ports);
    EXPECT_EQ(serial.COMPort(), c.comPort);
  }
}

}  // namespace
