// The one entry through which every file is opened, the load queue and the nesting counter.
// OpenByName, OpenNow, LoadDepth, PendingOpens, HoldQueue and ReleaseQueue: OpenCore.h.
#pragma once

#include "OpenCore.h"

class TOXFile;
class TWindow;

// Loads the file, or the archive member a path through an archive names, under a progress
// window. The picture object (its window made, not shown yet: Show does that) or null with
// *error set.
TOXFile* LoadByName(const char* name, int* error, TWindow* parent);

// Extracts the member a path through archives names into a new block (*size its bytes); 0 or a
// load error code. Installed by the archive host; without one a member cannot be read.
typedef int (*MemberExtractor)(const char* path, HGLOBAL* block, DWORD* size);
void SetMemberExtractor(MemberExtractor extractor);

// Opens the thumbnail catalog of a directory (a path with or without its trailing backslash).
// Installed by the catalog window; without one a catalog cannot be opened and the name is
// reported as not supported.
typedef void (*CatalogOpener)(const char* directory);
void SetCatalogOpener(CatalogOpener opener);
void OpenCatalogOf(const char* directory);

// The load queue window: made by the main window's set-up, destroyed at its clean-up. Until
// then, and afterwards, names are opened at once.
void CreateLoadQueue(TWindow* mainWindow);
void DestroyLoadQueue();
