#include "RenderTestSupport.h"

#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace tavrilune::test {

namespace {

// Fonts need an application; the offscreen platform needs no display.
class GuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[26] = "app_capture_render_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment); // gtest owns it

} // namespace

QImage decodePNG(const std::optional<std::vector<std::uint8_t>>& png) {
    if (!png) {
        ADD_FAILURE() << "no PNG";
        return {};
    }
    const QImage image = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
    EXPECT_FALSE(image.isNull()) << "undecodable PNG";
    return image.convertToFormat(QImage::Format_ARGB32);
}

void keepRender(const QImage& image, const QString& name) {
    const QDir folder(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(folder.path());
    image.save(folder.filePath(name + QStringLiteral(".png")));
}

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

bool isInk(const QImage& image, int x, int y, QColor background) {
    const QColor pixel = image.pixelColor(x, y);
    return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
               std::abs(pixel.blue() - background.blue()) >
           60;
}

ScreenshotAnnotation annotation(ScreenshotAnnotationKind kind, double x0, double y0, double x1, double y1,
                                double lineWidthNormalized) {
    ScreenshotAnnotation result;
    result.kind = kind;
    result.startX = x0;
    result.startY = y0;
    result.endX = x1;
    result.endY = y1;
    result.lineWidthNormalized = lineWidthNormalized;
    result.color = ScreenshotAnnotationColor::red();
    return result;
}

} // namespace tavrilune::test
