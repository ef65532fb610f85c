#pragma once

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
