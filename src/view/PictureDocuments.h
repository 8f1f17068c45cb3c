// The picture's documents in text browsers, owned by its file window so that they go with it.
#pragma once

class TOXFile;

// A document of the list by name, or with null the text the import filter delivered; a browser
// already showing it is brought to the top instead.
void OpenDocument(TOXFile& f, const char* name);
// Every document of the list in order, then the delivered text.
void OpenDocuments(TOXFile& f);
