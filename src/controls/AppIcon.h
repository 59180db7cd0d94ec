#pragma once
// Wendrel's own pictures: its icon, for its windows and the tray, and the
// PNG files among the windows' resources.

#include <QIcon>
#include <QPixmap>

QIcon WendrelIcon();

// A PNG picture, read without loading Qt's image plugins; null when missing.
QPixmap ResourcePng(const QString& path);
