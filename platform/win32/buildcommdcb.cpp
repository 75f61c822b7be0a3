// BuildCommDCBA: the mode command's syntax, "baud=9600 parity=N data=8
// stop=1 [xon= odsr= octs= dtr= rts= idsr= to=]" or the older
// "9600,n,8,1[,x|p]", optionally after "COMn:".
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "text.h"
#include "win32.h"

namespace {

// Replaces only the width bits of Flags that start at pos: pos 4 with width 2 gives the mask 0x30.
// Bits of value beyond width are cut off, so a two-bit control has to pass its width.
void SetField(DCB& dcb, unsigned pos, DWORD value, DWORD width = 1) {
  const DWORD mask = ((1u << width) - 1) << pos;
  dcb.Flags = (dcb.Flags & ~mask) | ((value << pos) & mask);
}

std::optional<DWORD> Number(const std::string& text) {
  // At most nine digits keep std::stoul from throwing and the result inside a DWORD. A sign, a
  // blank or a decimal point is refused as well.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return std::nullopt;
  return static_cast<DWORD>(std::stoul(text));
}

// The mode command takes the first two digits of the classic rates.
std::optional<DWORD> Baud(const std::string& text) {
  static const std::pair<const char*, DWORD> abbreviations[] = {
      {"11", 110}, {"15", 150}, {"30", 300}, {"60", 600}, {"12", 1200},
      {"24", 2400}, {"48", 4800}, {"96", 9600}, {"19", 19200}};
  // The whole text has to match, so "96" gives 9600 here while "9600" goes on to Number. "12"
  // therefore means 1200, not 12 baud, and a rate of 0 is refused.
  for (const auto& [abbr, rate] : abbreviations)
    if (text == abbr) return rate;
  const auto rate = Number(text);
  return rate && *rate > 0 ? rate : std::nullopt;
}

std::optional<BYTE> Parity(const std::string& text) {
  static const std::string letters = "noems";  // NOPARITY .. SPACEPARITY
  // The place in letters is the DCB value, so their order matters: "e" stands at 2, which is
  // EVENPARITY. Capitals do not match; BuildCommDCBA folds the case before it gets here.
  if (text.size() != 1 || letters.find(text[0]) == std::string::npos) return std::nullopt;
  return static_cast<BYTE>(letters.find(text[0]));
}

std::optional<BYTE> DataBits(const std::string& text) {
  const auto bits = Number(text);
  return bits && *bits >= 5 && *bits <= 8 ? std::optional<BYTE>(static_cast<BYTE>(*bits)) : std::nullopt;
}

// Compares text instead of calling Number, which would refuse "1.5".
std::optional<BYTE> StopBits(const std::string& text) {
  if (text == "1") return ONESTOPBIT;
  if (text == "1.5") return ONE5STOPBITS;
  if (text == "2") return TWOSTOPBITS;
  return std::nullopt;
}

std::optional<DWORD> OnOff(const std::string& text) {
  if (text == "on") return 1;
  if (text == "off") return 0;
  return std::nullopt;
}

std::optional<DWORD> DtrControl(const std::string& text) {
  if (text == "hs") return DTR_CONTROL_HANDSHAKE;
  return OnOff(text);  // on/off are DTR_CONTROL_ENABLE/DISABLE
}

std::optional<DWORD> RtsControl(const std::string& text) {
  if (text == "tg") return RTS_CONTROL_TOGGLE;
  if (text == "hs") return RTS_CONTROL_HANDSHAKE;
  return OnOff(text);
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// Applies one "key=value"; false for an unknown key or a bad value.
bool ApplySetting(DCB& dcb, const std::string& key, const std::string& value) {
  // Both helpers write only a value that parsed and return whether it did, so a bad value leaves
  // its field alone and fails the setting.
  const auto flag = [&](unsigned pos, std::optional<DWORD> v, DWORD width = 1) {
    if (v) SetField(dcb, pos, *v, width);
    return v.has_value();
  };
  const auto assign = [](auto& field, auto v) {
    if (v) field = *v;
    return v.has_value();
  };
  if (key == "baud") return assign(dcb.BaudRate, Baud(value));
  if (key == "parity") return assign(dcb.Parity, Parity(value));
  if (key == "data") return assign(dcb.ByteSize, DataBits(value));
  if (key == "stop") return assign(dcb.StopBits, StopBits(value));
  // One key sets both directions; a bad value already fails at the first flag, so neither changes.
  if (key == "xon") return flag(DCB_fOutX, OnOff(value)) && flag(DCB_fInX, OnOff(value));
  if (key == "odsr") return flag(DCB_fOutxDsrFlow, OnOff(value));
  if (key == "octs") return flag(DCB_fOutxCtsFlow, OnOff(value));
  if (key == "idsr") return flag(DCB_fDsrSensitivity, OnOff(value));
  if (key == "dtr") return flag(DCB_fDtrControl, DtrControl(value), 2);
  if (key == "rts") return flag(DCB_fRtsControl, RtsControl(value), 2);
  if (key == "to") return OnOff(value).has_value();  // time-outs are not part of a DCB
  return false;
}

std::optional<Settings> KeyValues(const std::string& text) {
  Settings settings;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    // "baud = 9600" is refused: split at the blanks, its first word has no equals sign. "baud="
    // passes here with an empty value, which Baud then refuses.
    if (eq == std::string::npos) return std::nullopt;
    settings.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  return settings;
}

// "baud,parity,data,stop,handshake": each field may be left empty.
std::optional<Settings> OldForm(const std::string& text) {
  static const char* const keys[] = {"baud", "parity", "data", "stop"};
  std::vector<std::string> fields;
  std::istringstream in(text);
  // "9600, n,,1" gives "9600", "n", "" and "1". A comma at the very end adds no field, and an
  // empty text gives none at all, which the next check refuses.
  for (std::string field; std::getline(in, field, ',');)
    fields.push_back(std::regex_replace(field, std::regex("^\\s+|\\s+$"), ""));
  if (fields.empty() || fields.size() > 5) return std::nullopt;
  Settings settings;
  // An empty field adds no setting, so that part of the DCB keeps the caller's value.
  for (std::size_t i = 0; i < fields.size() && i < 4; ++i)
    if (!fields[i].empty()) settings.emplace_back(keys[i], fields[i]);
  const std::string handshake = fields.size() == 5 ? fields[4] : "";
  if (handshake == "x") settings.emplace_back("xon", "on");
  if (handshake == "p")
    settings.insert(settings.end(), {{"octs", "on"}, {"odsr", "on"}, {"dtr", "hs"}, {"rts", "hs"}});
  if (!handshake.empty() && handshake != "x" && handshake != "p") return std::nullopt;
  return settings;
}

bool Names(const Settings& settings, const std::string& key) {
  for (const auto& [k, v] : settings)
    if (k == key) return true;
  return false;
}

// What BuildCommDCB sets whatever the string says; the string may change it.
void SetBuildDefaults(DCB& dcb) {
  // Fields not set here, such as fDsrSensitivity, keep what the caller's DCB held unless the
  // string names them.
  SetField(dcb, DCB_fBinary, 1);
  SetField(dcb, DCB_fOutX, 0);
  SetField(dcb, DCB_fInX, 0);
  SetField(dcb, DCB_fOutxCtsFlow, 0);
  SetField(dcb, DCB_fOutxDsrFlow, 0);
  SetField(dcb, DCB_fDtrControl, DTR_CONTROL_ENABLE, 2);
  SetField(dcb, DCB_fRtsControl, RTS_CONTROL_ENABLE, 2);
}

}  // namespace

BOOL BuildCommDCBA(LPCSTR mode, DCB* dcb) {
  if (!mode || !dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // "COM2: 9600,N,8,1" becomes "9600,n,8,1". The folding comes first because the pattern, the keys
  // and the values are compared in lower case.
  const std::string text = std::regex_replace(win32text::FoldCase(win32text::Utf8FromAnsi(mode)), std::regex("^\\s*com[0-9]+:?\\s*"), "");
  const auto settings = text.find('=') != std::string::npos ? KeyValues(text) : OldForm(text);
  // Settings go into a copy, so a string refused halfway leaves the caller's DCB untouched.
  DCB result = *dcb;
  SetBuildDefaults(result);
  bool ok = settings.has_value();
  // Settings apply in the order written: the last value of a repeated key wins, and the first bad
  // one ends the loop.
  for (std::size_t i = 0; ok && i < settings->size(); ++i)
    ok = ApplySetting(result, (*settings)[i].first, (*settings)[i].second);
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // As the mode command: 110 baud without a stop setting means 2 stop bits.
  if (result.BaudRate == 110 && Names(*settings, "baud") && !Names(*settings, "stop"))
    result.StopBits = TWOSTOPBITS;
  *dcb = result;
  return TRUE;
}
