/*
 * Looks up a mount's folder in the environment, or gives the reason it is absent, and derives a
 * lower-case label for test names from the same variable name.
 */
#include "tests/kernel/kernel_mounts.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace kerneltest {

fs::path MountRoot(const char* variable, std::string* reason)
{
    const char* root = std::getenv(variable);
    // A variable set to an empty string counts as missing.
    if (root && *root)
        return root;
    if (reason) {
        const char* failed = std::getenv("VELMORA_KERNEL_FAILED");
        if (!std::getenv("VELMORA_KERNEL_USER"))
            *reason = std::string("not inside the test machine (scripts/kernel-vm.sh runs these tests)");
        else
            *reason = std::string(variable) + " is not mounted: " + (failed ? failed : "");
    }
    return {};
}

std::string ShortName(const char* variable)
{
    // "VELMORA_KERNEL_NFS42" becomes "nfs42"; a name shorter than the prefix makes substr throw.
    std::string name = std::string(variable).substr(std::string("VELMORA_KERNEL_").size());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace kerneltest
