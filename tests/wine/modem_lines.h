/* Emulated modem lines of pseudo-terminals, for Windows programs under Wine.
 *
 * How it works: a pty has no modem lines, so Wine's EscapeCommFunction,
 * GetCommModemStatus and WaitCommEvent fail on one. The preloaded library
 * (modem_lines.c) answers the modem-line ioctls on pty slaves from a table
 * that every process of a test run maps from one file ($QUORVEL_MODEM_LINES):
 * a slave's entry holds the lines its user drives (DTR, RTS) and the slave at
 * the other end of its null-modem cable, whose DTR it sees as DSR and DCD and
 * whose RTS as CTS. The null-modem program (null_modem.c) enters the cables. */
#pragma once

#include <stdint.h>

/* Pty slaves are the character devices of majors 136 to 143. */
enum { MODEM_LINES_FIRST_MAJOR = 136, MODEM_LINES_MAJORS = 8, MODEM_LINES_PTYS = MODEM_LINES_MAJORS * 256 };

struct modem_line {
  uint32_t driven; /* TIOCM_DTR | TIOCM_RTS as the slave's user set them */
  int32_t peer;    /* 1 + the index of the other end of the cable; 0: none */
  uint32_t raises; /* how often DTR went from off to on: a pulse too short to
                      be polled shows here (the real-driver lab reads it) */
};

/* The index of a pty slave's entry from its device number, or -1. */
static inline int modem_line_index(unsigned major, unsigned minor) {
  if (major < MODEM_LINES_FIRST_MAJOR || major >= MODEM_LINES_FIRST_MAJOR + MODEM_LINES_MAJORS) return -1;
  return (int)((major - MODEM_LINES_FIRST_MAJOR) * 256 + minor);
}
