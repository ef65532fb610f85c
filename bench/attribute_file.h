// The file the attribute benchmarks walk: in the folder VELMORA_BENCH_DIR
// names, its main stream "main", and `count` extended attributes.
#pragma once

#include <string>
#include <string_view>

namespace enumbench {

struct AttributeFile {
    std::string_view suite;    // the scripts/bench.sh suite that sets the folder
    std::string_view fileName; // in that folder
    std::string_view prefix;   // attribute i is prefix + "s<i>" + suffix
    std::string_view suffix;
    std::string_view value;    // each attribute's value
    std::string_view needs;    // what the folder must be, for the error
};

// Makes the file; throws std::runtime_error with the reason when it cannot.
std::string MakeAttributeFile(const AttributeFile& how, int count);

} // namespace enumbench
