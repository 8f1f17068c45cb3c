// Ids of the framework test program's own resources.
#pragma once

#define IDC_CHECK1 301
#define IDC_CHECK2 302
#define IDC_CHECK3 303
#define IDC_RADIO 304
#define IDC_EDIT1 311
#define IDC_EDIT2 312
#define IDC_LABEL 320

#define CM_FILE_OPEN 201
#define CM_VIEW_ZOOM 202
