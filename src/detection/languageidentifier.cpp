#include "detection/languageidentifier.h"

#include "layouts/languages.h"

#include <QDebug>
#include <QFile>

#include <fasttext/fasttext.h>

#include <sstream>

using namespace Qt::StringLiterals;

/// fastText keeps the check of a model's header to itself, and loading from a stream is wrong without it.
class LanguageIdentifier::Model : public fasttext::FastText
{
public:
    using FastText::checkModel;
};

namespace {

constexpr qsizetype shortestText = 3;
constexpr double greeklishConfidence = 0.95;
constexpr int fewestGreeklishCommonWords = 3;

// clang-format off
constexpr QStringView greeklishMarkers[] = {
    u"ellhn", u"ellhnika", u"ellhniko", u"ellhnikos", u"ellhnikhs", u"grafw", u"grafei", u"grafeis", u"grafoun",
    u"egrapsa", u"keimeno", u"keimenou", u"keimenos", u"eisai", u"eimai", u"eiste", u"imaste", u"giati", u"epeidh",
    u"omws", u"episis", u"kaneis", u"kapoios", u"tipota", u"paragrafos", u"apostolh", u"periexomeno",
};
constexpr QStringView greeklishCommonWords[] = {
    u"einai", u"eimai", u"exei", u"exoume", u"exete", u"tha", u"den", u"alla", u"pou", u"otan", u"kalo", u"kali",
    u"nai", u"oxi",
};
// clang-format on

QString languageOfLabel(const std::string &label)
{
    constexpr auto prefix = "__label__"_L1;
    constexpr QStringView chineseVariants[] = {u"zh-cn", u"zh-tw", u"zh_cn", u"zh_tw"};

    QString code = QString::fromStdString(label);
    if (code.startsWith(prefix))
        code.remove(0, prefix.size());
    return std::ranges::count(chineseVariants, QStringView(code)) > 0 ? u"zh"_s : code;
}

LanguageIdentifier::DetectionResult resultFor(const QString &code, double confidence)
{
    return {code, Languages::displayName(code), confidence, Languages::isKnown(code), true};
}

} // namespace

LanguageIdentifier::LanguageIdentifier(QObject *parent)
    : QObject(parent)
    , m_model(loadModel())
{
    qDebug() << (m_model ? "LanguageIdentifier: fastText model loaded"
                         : "LanguageIdentifier: model unavailable, detection disabled");
}

LanguageIdentifier::~LanguageIdentifier() = default;

std::unique_ptr<LanguageIdentifier::Model> LanguageIdentifier::loadModel()
{
    QFile file(u":/resources/models/lid.176.ftz"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("LanguageIdentifier: cannot open embedded model resource");
        return nullptr;
    }
    if (file.size() == 0) {
        qWarning("LanguageIdentifier: embedded model is empty");
        return nullptr;
    }

    std::istringstream stream(file.readAll().toStdString(), std::ios::binary);
    try {
        auto model = std::make_unique<Model>();
        if (!model->checkModel(stream)) {
            qWarning("LanguageIdentifier: embedded model has wrong format");
            return nullptr;
        }
        model->loadModel(stream);
        return model;
    } catch (const std::exception &exception) {
        qWarning() << "LanguageIdentifier: failed to load model:" << exception.what();
        return nullptr;
    }
}

LanguageIdentifier::DetectionResult LanguageIdentifier::detect(const QString &text)
{
    const DetectionResult result = identify(text.trimmed());
    Q_EMIT detectionCompleted(result);
    return result;
}

LanguageIdentifier::DetectionResult LanguageIdentifier::identify(const QString &text)
{
    if (text.size() < shortestText)
        return {};
    if (looksLikeGreeklish(text))
        return resultFor(u"el"_s, greeklishConfidence);
    if (m_model)
        return predict(text);
    if (!std::exchange(m_unavailableReported, true))
        Q_EMIT error(tr("Language model not available"));
    return {};
}

LanguageIdentifier::DetectionResult LanguageIdentifier::predict(QString text)
{
    // fastText reads a single line.
    std::istringstream line(text.replace(u'\n', u' ').replace(u'\r', u' ').toStdString());
    std::vector<std::pair<fasttext::real, std::string>> predictions;
    try {
        m_model->predictLine(line, predictions, 1, 0);
    } catch (const std::exception &exception) {
        Q_EMIT error(tr("fastText prediction failed: %1").arg(QString::fromUtf8(exception.what())));
        return {};
    }

    const QString code = predictions.empty() ? QString() : languageOfLabel(predictions.front().second);
    if (code.isEmpty())
        return {};
    const double confidence = predictions.front().first;
    if (confidence < m_minConfidence)
        return {u"unknown"_s, tr("Unknown"), confidence, false, true};
    return resultFor(code, confidence);
}

bool LanguageIdentifier::looksLikeGreeklish(const QString &text)
{
    if (std::ranges::any_of(text, [](QChar unit) { return unit > u'\u007F'; }))
        return false;
    const QString lower = text.toLower();
    if (std::ranges::any_of(greeklishMarkers, [&lower](QStringView marker) { return lower.contains(marker); }))
        return true;

    const QList<QStringView> words = QStringView(lower).split(u' ', Qt::SkipEmptyParts);
    return std::ranges::count_if(greeklishCommonWords, [&words](QStringView word) { return words.contains(word); })
           >= fewestGreeklishCommonWords;
}

QString LanguageIdentifier::displayName(const QString &languageCode)
{
    return Languages::displayName(languageCode);
}

QStringList LanguageIdentifier::supportedLanguageCodes()
{
    QStringList codes;
    for (const Languages::Language &language : Languages::table())
        codes.append(language.code);
    codes.sort();
    return codes;
}

void LanguageIdentifier::setMinConfidence(double confidence)
{
    // In this form, not-a-number gives 0.
    m_minConfidence = confidence > 0 ? std::min(confidence, 1.0) : 0.0;
}
