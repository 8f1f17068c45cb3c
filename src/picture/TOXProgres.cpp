/*
 * Records a cancel request, which later Update calls return as 1.
 */
#include "TOXProgres.h"

TOXProgres::~TOXProgres() = default;

int TOXProgres::Update(int, int) { return cancelled ? 1 : 0; }

void TOXProgres::SetText(int) {}

void TOXProgres::SetText(const char*) {}

void TOXProgres::Cancel() { cancelled = true; }
