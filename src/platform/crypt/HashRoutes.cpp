// Which code computes which algorithm: the algorithm's row says (AlgorithmTable.h).
#include "platform/crypt/AlgorithmTable.h"

namespace platform::backend {

std::unique_ptr<HashState> createHashFor(std::uint32_t algId) noexcept {
    const AlgorithmRow* row = algorithmRow(algId);
    return row != nullptr ? row->create(*row) : nullptr;
}

} // namespace platform::backend
