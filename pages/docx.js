// docx.js — l’écriture du plan au format Word (window.OrdalisDocx), pour Duzaroduzov.
// Pas encore écrit dans cette version : le fichier existe pour la liste hors ligne de l'édition web et
// ne publie rien, de sorte que les pages, qui testent ce global avant de s'en servir, s'en passent.
