// What the desktop shows of the program: the icon of its windows, offscreen
// and, on a real X server (Xvfb), as the window property that task bars and
// window switchers read.
#include <QIcon>
#include <QImage>
#include <chrono>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "emulator_process.h"
#include "temp_prefix.h"
#include "x_server.h"

namespace {

TEST(ProgramIcon, TheMainWindowShowsTheInstalledIcon) {
  Window w({2});
  const QIcon icon = WidgetOf(&w.Form())->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage installed(QStringLiteral(INSTALLED_ICON));
  ASSERT_FALSE(installed.isNull()) << INSTALLED_ICON;
  const QImage shown = icon.pixmap(installed.size()).toImage();
  EXPECT_EQ(shown.size(), installed.size()) << shown.isNull();
  // Compared as the pixmap holds them: premultiplied.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(ProgramIcon, TheWindowGivesTheDesktopItsIcon) {
  const XServer x;
  MappedPorts boards({2});
  const std::optional<process::Child> program = process::Start(
      {QUORVEL_PROGRAM}, {.environment = {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "HOME=/nonexistent"}});
  ASSERT_TRUE(program.has_value());
  const std::string window = x.Window("Quorvel");
  ASSERT_FALSE(window.empty()) << "the main window never showed";
  const ProgramResult icon =
      RunProgram({"/usr/bin/env", "DISPLAY=" + x.Display(), "xprop", "-id", window, "-notype", "_NET_WM_ICON"}, 20s);
  EXPECT_EQ(icon.exitCode, 0) << icon.output;
  // xprop draws each picture of the property after its size.
  EXPECT_NE(icon.output.find("Icon (64 x 64):"), std::string::npos) << icon.output.substr(0, 200);
}

}  // namespace
