// Single-instance hand-off over DDE: service "Tovix", topic "OpenFile", item "FileName".
#pragma once

#include <windows.h>
#include <ddeml.h>

// Starts that happen together (a file manager opening twenty pictures) must agree on one first
// instance: each takes this lock before it looks for a running instance and keeps it until it
// has either handed its names over or, as the first instance, registered the service and made
// the main window that takes pokes. A start whose wait runs out (two minutes: a first instance
// stuck in its start-up) goes on without the lock.
void TakeStartUpLock();
void ReleaseStartUpLock();

// Hands every command-line name to a running first instance. True when a first instance
// answered: this start should then end with exit code 0.
bool HandOffToRunningInstance(const char* cmdLine);

// Registers this process as the DDE server; without DDE the program runs without the service.
void StartDdeServer();

// The text of a DDE poke as the server takes it (at most 79 characters).
extern "C" __declspec(dllexport) HDDEDATA CALLBACK DDECALLBACK(UINT type, UINT fmt, HCONV conv, HSZ hsz1,
                                                            HSZ hsz2, HDDEDATA data, ULONG_PTR data1,
                                                            ULONG_PTR data2);
