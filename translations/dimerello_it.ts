<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>BrowserVoice</name>
    <message>
        <source>Dimerello: this browser has no speech, so the program stays silent. A recent Chrome, Edge, Firefox or Safari has it.</source>
        <translation>Dimerello: questo browser non ha la sintesi vocale, quindi il programma resta muto. Ce l&apos;hanno Chrome, Edge, Firefox e Safari aggiornati.</translation>
    </message>
    <message>
        <source>Dimerello: this browser has no Italian voice, and another language&apos;s would read the words wrong, so the program stays silent. An Italian voice can be added in the speech settings of the tablet or computer.</source>
        <translation>Dimerello: questo browser non ha una voce italiana, e con la voce di un&apos;altra lingua le parole verrebbero lette male, quindi il programma resta muto. Una voce italiana si aggiunge nelle impostazioni della sintesi vocale del tablet o del computer.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Qt&apos;s own options work too, such as -platform NAME, -style NAME.
To make everything larger, use Windows&apos; display scaling (Settings, System, Display),
or set the environment variable QT_SCALE_FACTOR, to 2 for twice the size.
</source>
        <translation>Funzionano anche le opzioni di Qt, come -platform NOME, -style NOME.
Per ingrandire tutto, usa l&apos;impostazione Scala di Windows (Impostazioni, Sistema, Schermo)
o imposta la variabile d&apos;ambiente QT_SCALE_FACTOR: con 2 tutto è grande il doppio.
</translation>
    </message>
    <message>
        <source>Qt&apos;s own options work too, such as -platform NAME, -style NAME, -display DISPLAY.
To make everything larger, set a scale factor: QT_SCALE_FACTOR=2 dimerello
More in dimerello(1).
</source>
        <translation>Funzionano anche le opzioni di Qt, come -platform NOME, -style NOME, -display SCHERMO.
Per ingrandire tutto, indica un fattore di scala: QT_SCALE_FACTOR=2 dimerello
Maggiori dettagli nel manuale: man dimerello
</translation>
    </message>
    <message>
        <source>Usage: %1 [--voce] [--grande] [--help] [--version] [Qt options]
Dimerello: name the parts of a column addition (17 + 10 = 27).
A small exercise for primary-school children, in Italian.

Options:
      --voce      read the exercise aloud in Italian, with the system&apos;s voice,
                  for children who cannot read yet
      --grande    the windows one and a half times as large, for an interactive
                  whiteboard or a projector
  -h, --help      show this help and exit
  -v, --version   show the version and exit

</source>
        <translation>Uso: %1 [--voce] [--grande] [--help] [--version] [opzioni di Qt]
Dimerello: dai un nome alle parti di un&apos;addizione in colonna (17 + 10 = 27).
Un piccolo esercizio in italiano per i bambini della scuola primaria.

Opzioni:
      --voce      legge l&apos;esercizio ad alta voce in italiano, con la voce del
                  sistema, per i bambini che non sanno ancora leggere
      --grande    mostra le finestre una volta e mezza più grandi, per la lavagna
                  interattiva o il proiettore
  -h, --help      mostra questo aiuto ed esce
  -v, --version   mostra la versione ed esce

</translation>
    </message>
    <message>
        <source>%1: unexpected argument &apos;%2&apos;</source>
        <translation>%1: argomento non previsto &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: option &apos;%2&apos; needs a value</source>
        <translation>%1: l&apos;opzione &apos;%2&apos; richiede un valore</translation>
    </message>
    <message>
        <source>%1: unknown option &apos;%2&apos;</source>
        <translation>%1: opzione sconosciuta &apos;%2&apos;</translation>
    </message>
</context>
<context>
    <name>SpeechDispatcher</name>
    <message>
        <source>, and it could not be started (%1)</source>
        <translation>, e non è stato possibile avviarlo (%1)</translation>
    </message>
    <message>
        <source>, and it did not start in time</source>
        <translation>, e non si è avviato in tempo</translation>
    </message>
    <message>
        <source>, though it was started</source>
        <translation>, anche se è stato avviato</translation>
    </message>
    <message>
        <source>, and it would not start (%1)</source>
        <translation>, e l&apos;avvio non è riuscito (%1)</translation>
    </message>
    <message>
        <source>speech-dispatcher did not answer</source>
        <translation>speech-dispatcher non ha risposto</translation>
    </message>
    <message>
        <source>speech-dispatcher&apos;s address is not usable (%1)</source>
        <translation>l&apos;indirizzo di speech-dispatcher non è valido (%1)</translation>
    </message>
    <message>
        <source>speech-dispatcher could not be reached at %1 (%2)</source>
        <translation>speech-dispatcher non è raggiungibile all&apos;indirizzo %1 (%2)</translation>
    </message>
    <message>
        <source>speech-dispatcher&apos;s host %1 is not known (%2)</source>
        <translation>il computer %1 indicato per speech-dispatcher non è stato trovato (%2)</translation>
    </message>
    <message>
        <source>speech-dispatcher could not be reached at %1:%2 (%3)</source>
        <translation>speech-dispatcher non è raggiungibile all&apos;indirizzo %1:%2 (%3)</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation>codice di uscita %1</translation>
    </message>
</context>
<context>
    <name>Voice</name>
    <message>
        <source>Dimerello: a screen reader is running, so the program&apos;s own voice stays silent while it does.</source>
        <translation>Dimerello: è in funzione un lettore di schermo, quindi la voce del programma tace finché resta attivo.</translation>
    </message>
    <message>
        <source>Dimerello: %1, so the program is silent until speech-dispatcher answers (is it installed, with espeak-ng&apos;s voices?).</source>
        <translation>Dimerello: %1, quindi il programma resta muto finché speech-dispatcher non risponde (è installato, insieme alle voci di espeak-ng?).</translation>
    </message>
    <message>
        <source>Dimerello: speech-dispatcher has no Italian voice, so the program stays silent rather than read Italian with another language&apos;s voice (espeak-ng has one).</source>
        <translation>Dimerello: speech-dispatcher non ha una voce italiana, quindi il programma resta muto piuttosto che leggere l&apos;italiano con la voce di un&apos;altra lingua (espeak-ng ne ha una).</translation>
    </message>
    <message>
        <source>Dimerello: Windows&apos; speech is missing (error 0x%1), so the program stays silent.</source>
        <translation>Dimerello: la sintesi vocale di Windows non è disponibile (errore 0x%1), quindi il programma resta muto.</translation>
    </message>
    <message>
        <source>Dimerello: Windows has no Italian voice, so the program stays silent rather than read Italian with another language&apos;s voice (Settings, Time and language, Speech adds one).</source>
        <translation>Dimerello: Windows non ha una voce italiana, quindi il programma resta muto piuttosto che leggere l&apos;italiano con la voce di un&apos;altra lingua (la si può aggiungere da Impostazioni, Data/ora e lingua, Voce).</translation>
    </message>
    <message>
        <source>Dimerello: Windows&apos; speech could not take its Italian voice%1 (error 0x%2), so the program stays silent.</source>
        <translation>Dimerello: la sintesi vocale di Windows non è riuscita a usare la voce italiana%1 (errore 0x%2), quindi il programma resta muto.</translation>
    </message>
    <message>
        <source>Dimerello: Windows&apos; speech did not speak (error 0x%1), so the program stays silent.</source>
        <translation>Dimerello: la sintesi vocale di Windows non è riuscita a leggere il testo (errore 0x%1), quindi il programma resta muto.</translation>
    </message>
</context>
<context>
    <name>WindowingSystem</name>
    <message>
        <source>Dimerello: there is no display to show the exercise on (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from the desktop, or name a display: dimerello -display :0</source>
        <translation>Dimerello: non c&apos;è uno schermo su cui mostrare l&apos;esercizio (le variabili DISPLAY e WAYLAND_DISPLAY non sono impostate). Avvialo dal desktop, o indica uno schermo: dimerello -display :0</translation>
    </message>
</context>
</TS>
