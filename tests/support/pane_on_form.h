// A pane laid out as the terminal lays out its panes, for the tests of every
// backend.
#pragma once

#include "forms.h"
#include "stdctrls.h"

// A pane on a 400x300 form not yet shown.
template <class Pane>
Pane* PaneOnForm(TForm* form) {
  form->SetClientWidth(400);
  form->SetClientHeight(300);
  auto* pane = new Pane(form);
  pane->SetParent(form);
  pane->SetBounds(8, 8, 300, 120);
  pane->Font()->SetName("Fixedsys");
  pane->Font()->SetHeight(-12);
  pane->SetScrollBars(ssVertical);
  return pane;
}
