// The directory listing of a scan on Windows.
#pragma once

#include <vector>

#include "CatalogScan.h"

// The files the system lists for the pattern without extra attributes (no directories, hidden
// or system files), in the order it lists them, each with its file time from its DOS date and
// time in local time.
std::vector<CatalogEntry> ListCatalogDirectory(const char* pattern);
