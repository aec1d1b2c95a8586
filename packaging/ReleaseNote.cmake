# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the release's note, in Italian and in English: which file is for which school
# machine, how to check a downloaded file, and what is new (from NEWS).
# Usage: cmake -DPROJECT_SOURCE_DIR= -DPROJECT_VERSION= -DPACKAGE_VERSION= -DCOMMIT=
#   -DDOWNLOAD= -DDEB12= -DDEB13= -DEXE= -DMSI= -DZIP= -DSOURCE= -DOUT= -P ReleaseNote.cmake
# (the date is SOURCE_DATE_EPOCH's, the commit's)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/PackageTexts.cmake)
news_read(NEWS)
string(TIMESTAMP day "%Y-%m-%d" UTC)

set(it "")
foreach(item IN LISTS NEWS_${PROJECT_VERSION}_IT)
    wrap_text(lines "${item}" "- " "  ")
    string(APPEND it "${lines}")
endforeach()
set(en "")
foreach(item IN LISTS NEWS_${PROJECT_VERSION}_EN)
    wrap_text(lines "${item}" "- " "  ")
    string(APPEND en "${lines}")
endforeach()

file(WRITE ${OUT} "Dimerello ${PACKAGE_VERSION} (${day})
==================================================

Un piccolo esercizio in italiano per la scuola primaria: le parti
dell'addizione in colonna 17 + 10 = 27.
A small exercise for primary-school children, in Italian.

Scaricare / Download: ${DOWNLOAD}
Commit: ${COMMIT}


ITALIANO
--------

Quale file per quale computer

  ${MSI}
      Windows 10 e 11, per tutti gli utenti: il pacchetto di installazione.
      Si installa con un doppio clic (chiede il consenso di un amministratore)
      o in silenzio: msiexec /i ${MSI} /qn
  ${EXE}
      Windows 10 e 11, senza installare nulla: si copia dove si vuole e si
      apre con un doppio clic.
  ${DEB12}
      Debian 12 (bookworm): sudo apt install ./${DEB12}
  ${DEB13}
      Debian 13 (trixie): sudo apt install ./${DEB13}
  ${ZIP}
      La pagina web per il sito della scuola (lavagne, tablet, iPad,
      Chromebook): la cartella dimerello si copia sul sito; gli esempi di
      impostazioni per Apache e nginx e le istruzioni stanno accanto a lei.
  ${SOURCE}
      Il codice sorgente. La cartella qt6-base contiene il codice sorgente
      di Qt usato nel programma per Windows; la cartella licenses le
      licenze di Dimerello e di quanto porta con sé.

Come controllare un file scaricato

  Il file SHA256SUMS elenca l'impronta di ogni file. Su Linux, nella cartella
  dei file scaricati:
      sha256sum -c --ignore-missing SHA256SUMS
  Su Windows, in PowerShell:
      Get-FileHash .\\${MSI}
  e si confronta il risultato con la riga del file in SHA256SUMS.
  Chiunque ricostruisca questa versione dal codice sorgente ottiene file
  identici, byte per byte.

Le novità

${it}

ENGLISH
-------

Which file for which machine

  ${MSI}
      Windows 10 and 11, for every user: the installer. A double click
      installs it (it asks for an administrator's consent), or silently:
      msiexec /i ${MSI} /qn
  ${EXE}
      Windows 10 and 11, nothing installed: copy it anywhere, double-click.
  ${DEB12}
      Debian 12 (bookworm): sudo apt install ./${DEB12}
  ${DEB13}
      Debian 13 (trixie): sudo apt install ./${DEB13}
  ${ZIP}
      The web page for the school's site (whiteboards, tablets, iPads,
      Chromebooks): copy the dimerello folder to the site; sample Apache and
      nginx settings and their instructions stand beside it.
  ${SOURCE}
      The source. The qt6-base folder holds the source of Qt, which the
      Windows program is built with; the licenses folder the licences of
      Dimerello and of what it carries.

How to check a downloaded file

  SHA256SUMS lists every file's checksum. On Linux, in the download folder:
      sha256sum -c --ignore-missing SHA256SUMS
  On Windows, in PowerShell:
      Get-FileHash .\\${MSI}
  and compare it with the file's line in SHA256SUMS.
  Whoever rebuilds this version from its source gets the same bytes.

What is new

${en}")
