// Colours and fonts of the window framework.
//
// How it works: a TFont belongs to one control and hands each property to
// that control's widget as soon as it is written; what is never written is
// inherited from the parent control, as the widget toolkit inherits fonts.
// Font names of the Windows build are mapped to installed families of the same
// character widths: "MS Sans Serif" to Liberation Sans (Arial's widths, as its
// outline successor Microsoft Sans Serif has), "Fixedsys" to DejaVu Sans Mono;
// Height < 0 is the character height in pixels, Height > 0 the cell height.
#pragma once

#include <cstdint>

#include "classes.h"

// 0x00BBGGRR, or a system colour (high byte 0x80) that follows the desktop palette.
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

enum TFontStyle { fsBold = 1 };
using TFontStyles = int;  // a set of TFontStyle bits

// The charsets are wingdi.h's macros, with its values, so that a unit sees the
// same names whether <windows.h> or this header comes first.
using TFontCharset = std::uint8_t;
#ifndef ANSI_CHARSET
#define ANSI_CHARSET 0
#endif
#ifndef DEFAULT_CHARSET
#define DEFAULT_CHARSET 1
#endif

class TControl;

class TFont : public TObject {
 public:
  explicit TFont(TControl* AControl) : FControl(AControl) {}

  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& name);
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // Kept for the description; text is Windows-1252 whatever the charset.
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset) { FCharset = charset; }

  // Which properties were written (the others follow the parent's font).
  enum TPart : unsigned { fpName = 1, fpHeight = 2, fpStyle = 4, fpColor = 8 };
  bool Assigned(TPart part) const { return (FAssigned & part) != 0; }

 private:
  void Apply();
  TControl* FControl;
  AnsiString FName = "MS Sans Serif";
  int FHeight = -11;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  unsigned FAssigned = 0;  // which of name, height, style, colour were written
};
