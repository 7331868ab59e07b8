// articles-cites.js — les articles cités préchargés (window.ARTICLES_CITES), pour Mes articles.
// Pas encore écrit dans cette version : le fichier existe pour la liste hors ligne de l'édition web et
// ne publie rien, de sorte que les pages, qui testent ce global avant de s'en servir, s'en passent.
