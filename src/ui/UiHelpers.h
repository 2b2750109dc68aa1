#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

// Gives font to window and every descendant that does not already have it,
// then fits, lays out and repaints each of them.
void ApplyFontRecursively(wxWindow* window, const wxFont& font);

// GTK computes a new font's sizes at its next layout pass; a window measured
// before would squeeze its controls. Restyles window and its descendants at
// once and forgets their measured sizes.
void RestyleNow(wxWindow* window);

// GTK applies a font, and the style of a control just shown, only when it
// draws, so sizes measured before can be too small. Runs check after the
// window's draws, once per batch of them, when GTK measures a child of the
// window otherwise than when check last ran.
void AfterEachDraw(wxWindow* window, std::function<void()> check);

// Runs fit once, at the window's next idle time: GTK measures a new font only
// after its next layout pass.
void FitAgainWhenIdle(wxWindow* window, std::function<void()> fit);

// The name screen readers announce for a control that shows no text, such as
// a picture button.
void SetAccessibleName(wxWindow* control, const wxString& name);
// Gives list the keyboard focus, for arrows and first letters, without
// selecting a row.
void FocusWithoutSelecting(wxWindow* list);

// Keeps list from selecting its first row whenever it gets the focus (by Tab
// or a click) with no row selected: GTK does, and the selection would count
// as the user's choice.
void KeepSelectionOnFocus(wxWindow* list);

// Takes a window that only decorates, such as a coloured panel behind a
// label, out of the keyboard's and the screen reader's way.
void KeepOutOfFocus(wxWindow* window);

// Names control after the visible label that stands beside it, which screen
// readers do not tie to it by themselves.
void NameAfterLabel(wxWindow* control, const wxWindow* label);
// The name a screen reader hears for window's focusable part.
wxString AccessibleName(wxWindow* window);

// GTK restyles a control's label at its next layout pass, after a new font
// was measured, and would then squeeze the control below its own minimum:
// grow control as soon as its label is restyled.
void GrowWithItsLabel(wxWindow* control);

// Measures the children of window again; true when it has become too small
// for them.
bool OutgrownAfterRemeasure(wxWindow* window);

// The program's simple message: caption "Message", one OK button, centred.
void ShowMessage(wxWindow* parent, const wxString& text);

// A Yes/No question with the question icon; true for Yes.
bool AskYesNo(wxWindow* parent, const wxString& question);

// The translated reason why text cannot go into the data file, or an empty
// text when it can.
wxString StorableProblemMessage(const wxString& text);

// A message with its "*" replaced by star and, when question is given, its
// "?" by question. One pass: a star or question that holds "*" or "?" itself
// is not filled again.
wxString FillPlaceholders(const wxString& pattern, const wxString& star,
                          const wxString& question = wxString());

// The local time stamp of a site: "%Y-%m-%dT%H:%M:%S".
wxString CurrentTimeStamp();
