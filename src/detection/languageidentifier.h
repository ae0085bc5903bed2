#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

/// Names the language of a text with fastText, for display. It has no say in what counts as the wrong layout.
class LanguageIdentifier : public QObject
{
    Q_OBJECT

public:
    struct DetectionResult
    {
        QString languageCode; ///< "unknown" below the minimum confidence.
        QString languageName;
        double confidence = 0;
        bool supported = false; ///< The language is in the table of Languages.
        bool valid = false;     ///< A prediction was made; without one the rest is empty.
    };

    explicit LanguageIdentifier(QObject *parent = nullptr);
    ~LanguageIdentifier() override;

    bool isModelLoaded() const { return m_model != nullptr; }

    /// Also emits the result, exactly once.
    DetectionResult detect(const QString &text);

    /// Whether the text is Greek in Latin letters, which the model does not know.
    static bool looksLikeGreeklish(const QString &text);
    static QString displayName(const QString &languageCode);
    static QStringList supportedLanguageCodes();

Q_SIGNALS:
    void detectionCompleted(const LanguageIdentifier::DetectionResult &result);
    void error(const QString &errorMessage);

public Q_SLOTS:
    /// Clamped to 0..1.
    void setMinConfidence(double confidence);

private:
    class Model;

    static std::unique_ptr<Model> loadModel();
    DetectionResult identify(const QString &text);
    DetectionResult predict(QString text);

    std::unique_ptr<Model> m_model;
    double m_minConfidence = 0.7;
    bool m_unavailableReported = false;
};

Q_DECLARE_METATYPE(LanguageIdentifier::DetectionResult)
