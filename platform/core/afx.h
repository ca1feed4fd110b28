// One include for the platform's core: strings, containers, exceptions,
// archive, files, resources and bitmaps.
#pragma once
#include "platform/core/archive.h"
#include "platform/core/bitmap.h"
#include "platform/core/collections.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/resources.h"
#include "platform/core/string.h"
#include "platform/core/types.h"
