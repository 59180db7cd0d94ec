#pragma once
// Saving the report chart as a picture: a bitmap, or a Windows metafile or
// enhanced metafile made of vector records (rectangles, polygons, lines and
// text) drawn by the chart's own drawing routine.

#include <QByteArray>
#include <QSize>
#include <QString>

class TChart;

enum class ChartPictureFormat { Bitmap, Wmf, Emf };

// The chart drawn at Size (the chart's own size when invalid) in the format.
// Empty when the metafile could not be built.
QByteArray ChartPictureBytes(const TChart& Chart, ChartPictureFormat Format, QSize Size = QSize());

// Writes the picture to FileName whatever its extension, as every export
// is written (WriteExportFile): a failed write leaves nothing half-written
// and a file of that name as it was. False with a reason in Error.
bool SaveChartPicture(const TChart& Chart, const QString& FileName, ChartPictureFormat Format,
                      QString* Error = nullptr);
