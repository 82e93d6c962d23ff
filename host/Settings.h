#pragma once

#include "base/Guid.h"
#include "base/Product.h"

#include <vector>

/// What conf/krm.json says.
struct CSettings
{
    struct Addon
    {
        tag_vxGUID classId;
        /// The subjects that it serves; none stands for all that no earlier add-on serves.
        std::vector<std::string> subjects;
    };

    /// The paths of the component libraries.
    std::vector<std::string> libraries;
    std::vector<Addon> addons;
    CProductValues product;
    /// Empty when there is no management web service.
    std::string webServiceAddress;
    std::uint16_t webServicePort = 0;
    /// The bound on the replies that all clients together have not read.
    size_t maxUnreadBytes = size_t{512} << 20;

    /// Throws std::runtime_error, saying what to mend.
    static CSettings read(const std::string& configurationFolder);
};
