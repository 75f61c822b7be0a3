// Qt side only: conversion between the ANSI code page (Windows-1252) and Qt's
// Unicode, through the Win32 layer's one code-page table. Every byte maps to
// one character and back; the five bytes that Windows-1252 leaves unassigned
// map to the control points of the same number.
#pragma once

#include <QString>

#include "classes.h"

namespace vcl {

QChar AnsiToChar(unsigned char byte);
// '?' for a character outside the code page.
char CharToAnsi(QChar ch);
// The text up to its first NUL byte, as Windows text properties take it.
QString FromAnsi(const AnsiString& text);
AnsiString ToAnsi(const QString& text);

}  // namespace vcl
