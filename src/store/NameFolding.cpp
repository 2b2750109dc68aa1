#include "NameFolding.h"

namespace {

// In blocks where capitals and small letters alternate, the capital is the
// even code point (or the odd one, per block) and its small letter follows.
bool InPairs(wxUint32 c, wxUint32 first, wxUint32 last)
{
    return c >= first && c <= last && (c - first) % 2 == 0;
}

wxUint32 Fold(wxUint32 c)
{
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if (c < 0x100) {
        if (c == 0xB5) {
            return 0x3BC;  // the micro sign folds to the Greek small mu
        }
        return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 32 : c;
    }
    if (c < 0x180) {
        if (c == 0x178) {
            return 0xFF;  // Ÿ's small letter is in Latin-1
        }
        if (c == 0x17F) {
            return 's';  // long s
        }
        if (InPairs(c, 0x100, 0x12E) || InPairs(c, 0x132, 0x136) || InPairs(c, 0x14A, 0x176) ||
            InPairs(c, 0x139, 0x147) || InPairs(c, 0x179, 0x17D)) {
            return c + 1;
        }
        return c;  // İ (U+0130) and ŉ have no one-character fold
    }
    if (c >= 0x370 && c < 0x400) {
        if (c == 0x386) {
            return 0x3AC;
        }
        if (c >= 0x388 && c <= 0x38A) {
            return c + 37;
        }
        if (c == 0x38C) {
            return 0x3CC;
        }
        if (c == 0x38E || c == 0x38F) {
            return c + 63;
        }
        if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) {
            return c + 32;
        }
        if (c == 0x3C2) {
            return 0x3C3;  // final sigma
        }
        if (InPairs(c, 0x3D8, 0x3EE)) {
            return c + 1;
        }
        return c;
    }
    if (c >= 0x400 && c < 0x530) {
        if (c < 0x410) {
            return c + 80;
        }
        if (c < 0x430) {
            return c + 32;
        }
        if (c == 0x4C0) {
            return 0x4CF;
        }
        if (InPairs(c, 0x460, 0x480) || InPairs(c, 0x48A, 0x4BE) || InPairs(c, 0x4C1, 0x4CD) ||
            InPairs(c, 0x4D0, 0x52E)) {
            return c + 1;
        }
        return c;
    }
    if (c >= 0x1E00 && c < 0x1F00) {
        if (c == 0x1E9E) {
            return 0xDF;  // capital sharp s
        }
        if (InPairs(c, 0x1E00, 0x1E94) || InPairs(c, 0x1EA0, 0x1EFE)) {
            return c + 1;
        }
        return c;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) {
        return c + 32;
    }
    return c;
}

}  // namespace

wxUniChar FoldCharacter(wxUniChar c)
{
    return wxUniChar(Fold(c.GetValue()));
}

wxString FoldName(const wxString& name)
{
    wxString folded;
    folded.reserve(name.length());
    for (const wxUniChar c : name) {
        folded += FoldCharacter(c);
    }
    return folded;
}
