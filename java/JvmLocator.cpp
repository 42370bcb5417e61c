#include "java/JvmLocator.h"

bool CJvmLocator::IsDebugKeyDown() const
{
    // Not built yet: the key chord is never seen.
    return false;
}

void CJvmLocator::AddCandidate(const std::string& /*identifier*/, const std::string& /*registryKey*/)
{
    // Not built yet: the candidate is not kept.
}
