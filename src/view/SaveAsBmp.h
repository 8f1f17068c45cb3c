// "Save as..": asks for a file name and writes the picture as a Windows bitmap.
#pragma once

class TPictureWin;

void SaveAsBmp(TPictureWin* window);
