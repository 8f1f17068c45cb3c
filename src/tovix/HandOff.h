// Single-instance hand-off over DDE: service "Tovix", topic "OpenFile", item "FileName".
#pragma once

#include <windows.h>
#include <ddeml.h>

#include <string>

// Starts that happen together (a file manager opening twenty pictures) must agree on one first
// instance: each takes this lock before it looks for a running instance and keeps it until it
// has either handed its names over or, as the first instance, registered the service and made
// the main window that takes pokes. A start whose wait runs out (two minutes: a first instance
// stuck in its start-up) goes on without the lock.
void TakeStartUpLock();
void ReleaseStartUpLock();

// Hands every command-line name to a running first instance, every wait bounded and each poke
// tried a few times. NoInstance: none runs (this start is the first). HandedOver: the first
// instance took every name (this start ends with exit code 0). Partly: one runs but did not take
// them all; *leftover is the command line of the names this start opens itself.
enum class THandOffResult { NoInstance, HandedOver, Partly };
THandOffResult HandOffToRunningInstance(const char* cmdLine, std::string* leftover);

// Registers this process as the DDE server; without DDE the program runs without the service.
void StartDdeServer();

// The server's callback: a poke of topic "OpenFile" carries one name (a whole path).
extern "C" __declspec(dllexport) HDDEDATA CALLBACK DDECALLBACK(UINT type, UINT fmt, HCONV conv, HSZ hsz1,
                                                            HSZ hsz2, HDDEDATA data, ULONG_PTR data1,
                                                            ULONG_PTR data2);
