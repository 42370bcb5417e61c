#include "java/JvmLocator.h"

bool CJvmLocator::IsDebugKeyDown() const
{
    // Not built yet: the key chord is never seen.
    return false;
}
