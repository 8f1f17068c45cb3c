// Puts the archive host in place: the plug-in scan's archive registration, member extraction for
// the open path and the byte stream, the documents of pictures inside archives, the progress of
// extraction and the archive objects' hidden windows. Called once before the plug-in scan.
#pragma once

void InstallArchiveHost();
