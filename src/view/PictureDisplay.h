// The window side of a picture's Show and of an aspect change: the displayed copy of a
// true-colour picture (reduced for a palette display, widened for a non-square pixel ratio) and
// its palette, and with it the picture window opened or refitted.
#pragma once

class TOXFile;

int PrepareDisplayAndPalette(TOXFile& f);
int ShowInWindow(TOXFile& f);
// Opens the picture window (after dropping an existing one) with the caption "name (WxHxD)".
int OpenPictureWindowOf(TOXFile& f);
