#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace tavrilune::testing {

// A one-page PDF written as text with a correct cross-reference table. `content` is
// the page's content stream; graphics state "/Half" fills at 50 % opacity.
inline std::vector<std::uint8_t> onePagePDF(double width, double height, int rotate = 0,
                                            const std::string& content = "", const std::string& extraPageKeys = "") {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Rotate {} {} /Contents 4 0 R "
                    "/Resources << /ExtGState << /Half << /ca 0.5 >> >> >> >>",
                    width, height, rotate, extraPageKeys),
        fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content),
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const std::size_t xref = pdf.size();
    pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (std::size_t offset : offsets) {
        pdf += fmt::format("{:010} 00000 n \n", offset);
    }
    pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
    return std::vector<std::uint8_t>(pdf.begin(), pdf.end());
}

} // namespace tavrilune::testing
